#include "frontends/qt/log_pane.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "frontends/qt/log_pane_accessible.h"

namespace vexlo {
namespace {

constexpr int kMargin = 2;

QString WithLineFeeds(const QString& text) {
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// A word is a run of letters, digits and underscores, or of white space; any other
// character stands alone.
int ClassOf(QChar c) {
    if (c.isLetterOrNumber() || c == QLatin1Char('_')) return 1;
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) return 2;
    return 0;
}

}  // namespace

LogPane::LogPane(QWidget* parent) : QAbstractScrollArea(parent) {
    static const bool accessible = (QAccessible::installFactory(&LogPaneAccessible::Factory), true);
    (void)accessible;
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(),
            qOverload<>(&QWidget::update));
}

void LogPane::SetBackground(const QColor& colour) {
    background_ = colour;
    viewport()->update();
}

void LogPane::SetTextColour(const QColor& colour) {
    textColour_ = colour;
    viewport()->update();
}

void LogPane::ReplaceSelection(const QString& text) {
    const QString inserted = WithLineFeeds(text);
    const int from = std::min(caret_, anchor_);
    const int to = std::max(caret_, anchor_);
    const int firstLine = LineOf(from);
    const QString removed = QAccessible::isActive() ? text_.mid(from, to - from) : QString();
    if (from == text_.size()) {
        // Appending, the common case: index only the new lines.
        text_ += inserted;
        for (qsizetype i = inserted.indexOf(QLatin1Char('\n')); i >= 0;
             i = inserted.indexOf(QLatin1Char('\n'), i + 1)) {
            starts_.push_back(from + static_cast<int>(i) + 1);
        }
    } else {
        text_.replace(from, to - from, inserted);
        Reindex(firstLine);
    }
    caret_ = anchor_ = from + static_cast<int>(inserted.size());
    ScheduleFollowCaret();
    viewport()->update();
    NotifyChange(from, removed, inserted);
}

// What changed, told to assistive technology when any is listening.
void LogPane::NotifyChange(int from, const QString& removed, const QString& inserted) {
    if (!QAccessible::isActive() || (removed.isEmpty() && inserted.isEmpty())) return;
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(this, from, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, from, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(this, from, removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
    NotifyCaret();
}

void LogPane::NotifyCaret() {
    if (!QAccessible::isActive()) return;
    QAccessibleTextCursorEvent event(this, caret_);
    QAccessible::updateAccessibility(&event);
}

void LogPane::Copy() const {
    if (caret_ == anchor_) return;
    QApplication::clipboard()->setText(
        text_.mid(std::min(caret_, anchor_), std::abs(caret_ - anchor_)));
}

void LogPane::Select(int anchor, int caret) {
    const int size = static_cast<int>(text_.size());
    anchor_ = std::clamp(anchor, 0, size);
    caret_ = std::clamp(caret, 0, size);
    ScheduleFollowCaret();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent event(this, std::min(anchor_, caret_),
                                            std::max(anchor_, caret_));
        event.setCursorPosition(caret_);
        QAccessible::updateAccessibility(&event);
    }
}

int LogPane::WordStart(int position) const {
    if (position >= text_.size() || text_.at(position) == QLatin1Char('\n')) return position;
    const int kind = ClassOf(text_.at(position));
    if (kind == 0) return position;
    while (position > 0 && text_.at(position - 1) != QLatin1Char('\n') &&
           ClassOf(text_.at(position - 1)) == kind) {
        --position;
    }
    return position;
}

int LogPane::WordEnd(int position) const {
    const int size = static_cast<int>(text_.size());
    if (position >= size || text_.at(position) == QLatin1Char('\n')) return position;
    const int kind = ClassOf(text_.at(position));
    if (kind == 0) return position + 1;
    while (position < size && text_.at(position) != QLatin1Char('\n') &&
           ClassOf(text_.at(position)) == kind) {
        ++position;
    }
    return position;
}

void LogPane::SetSelection(int start, int end) {
    const int size = static_cast<int>(text_.size());
    if (start < 0) {
        Select(size, size);
    } else {
        const int anchor = std::min(start, size);
        Select(anchor, end < 0 ? size : std::clamp(end, anchor, size));
    }
}

void LogPane::Reindex(int fromLine) {
    starts_.resize(static_cast<std::size_t>(fromLine) + 1);
    for (qsizetype i = text_.indexOf(QLatin1Char('\n'), starts_.back()); i >= 0;
         i = text_.indexOf(QLatin1Char('\n'), i + 1)) {
        starts_.push_back(static_cast<int>(i) + 1);
    }
}

int LogPane::LineOf(int position) const {
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), position);
    return static_cast<int>(it - starts_.begin()) - 1;
}

int LogPane::LineEnd(int line) const {
    const auto next = static_cast<std::size_t>(line) + 1;
    return next < starts_.size() ? starts_[next] - 1 : static_cast<int>(text_.size());
}

QString LogPane::LineText(int line) const {
    const int start = starts_[static_cast<std::size_t>(line)];
    return text_.mid(start, LineEnd(line) - start);
}

int LogPane::XOf(int line, int column) const {
    return fontMetrics().horizontalAdvance(LineText(line).left(column));
}

int LogPane::VisibleLines() const {
    return std::max(1, (viewport()->height() - 2 * kMargin) / fontMetrics().lineSpacing());
}

// The caret position nearest to a point, or with `under` the character under it.
int LogPane::PositionAt(const QPoint& point, bool under) const {
    const int line = std::clamp(
        verticalScrollBar()->value() + (point.y() - kMargin) / fontMetrics().lineSpacing(), 0,
        LineCount() - 1);
    const QString text = LineText(line);
    const int x = point.x() - kMargin + horizontalScrollBar()->value();
    int column = 0;
    int left = 0;
    const QFontMetrics metrics = fontMetrics();
    while (column < text.size()) {
        const int width = metrics.horizontalAdvance(text.at(column));
        if (left + (under ? width : width / 2) > x) break;
        left += width;
        ++column;
    }
    return starts_[static_cast<std::size_t>(line)] + column;
}

void LogPane::MoveCaret(int position, bool keepAnchor) {
    const int caret = std::clamp(position, 0, static_cast<int>(text_.size()));
    Select(keepAnchor ? anchor_ : caret, caret);
}

// A tick may append thousands of times; the view follows the caret once, afterwards.
void LogPane::ScheduleFollowCaret() {
    if (followPending_) return;
    followPending_ = true;
    QTimer::singleShot(0, this, [this] { FollowCaret(); });
}

void LogPane::FollowCaret() {
    followPending_ = false;
    ShowPosition(caret_);
}

void LogPane::ShowPosition(int position) {
    const int line = LineOf(position);
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, LineCount() - VisibleLines()));
    if (line < v->value()) v->setValue(line);
    if (line >= v->value() + VisibleLines()) v->setValue(line - VisibleLines() + 1);

    QScrollBar* h = horizontalScrollBar();
    const int x = XOf(line, position - LineStart(line));
    const int width = viewport()->width() - 2 * kMargin;
    if (x - h->value() > width) {
        // Scroll a quarter of the width beyond the caret, as edit controls do.
        const int target = x - width + width / 4;
        h->setRange(0, std::max(h->maximum(), target));
        h->setValue(target);
    } else if (x < h->value()) {
        h->setValue(std::max(0, x - width / 4));
    }
}

QRect LogPane::CharacterRect(int position) const {
    const int line = LineOf(position);
    const int column = position - LineStart(line);
    const int x = kMargin - horizontalScrollBar()->value() + XOf(line, column);
    const int y = kMargin + (line - verticalScrollBar()->value()) * fontMetrics().lineSpacing();
    const QString text = LineText(line);
    const int width = column < text.size() ? fontMetrics().horizontalAdvance(text.at(column)) : 1;
    return QRect(x, y, width, fontMetrics().lineSpacing());
}

void LogPane::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), background_);
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = metrics.lineSpacing();
    const int first = verticalScrollBar()->value();
    const int last = std::min(LineCount() - 1, first + VisibleLines());
    const int dx = kMargin - horizontalScrollBar()->value();
    const int selFrom = std::min(caret_, anchor_);
    const int selTo = std::max(caret_, anchor_);
    for (int line = first; line <= last; ++line) {
        const int y = kMargin + (line - first) * lineHeight;
        const int start = starts_[static_cast<std::size_t>(line)];
        const int end = LineEnd(line);
        const QString text = text_.mid(start, end - start);
        if (selFrom < selTo && selFrom <= end && selTo >= start) {
            const int a = std::max(selFrom, start) - start;
            const int b = std::min(selTo, end) - start;
            const int x1 = metrics.horizontalAdvance(text.left(a));
            int x2 = metrics.horizontalAdvance(text.left(b));
            if (selTo > end) x2 += metrics.horizontalAdvance(QLatin1Char(' '));  // the line break
            painter.fillRect(QRect(dx + x1, y, x2 - x1, lineHeight),
                             palette().color(QPalette::Highlight));
        }
        painter.setPen(textColour_);
        painter.drawText(dx, y + metrics.ascent(), text);
        if (hasFocus() && caret_ >= start && caret_ <= end) {
            const int x = dx + metrics.horizontalAdvance(text.left(caret_ - start));
            painter.drawLine(x, y, x, y + lineHeight - 1);
        }
    }
}

void LogPane::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int line = LineOf(caret_);
    const int column = caret_ - starts_[static_cast<std::size_t>(line)];
    auto toLine = [&](int target) {
        target = std::clamp(target, 0, LineCount() - 1);
        const int start = starts_[static_cast<std::size_t>(target)];
        MoveCaret(std::min(start + column, LineEnd(target)), shift);
    };
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        Copy();
        if (event->matches(QKeySequence::Cut) && HasSelection()) ReplaceSelection(QString());
    } else if (event->matches(QKeySequence::MoveToNextWord) ||
               event->matches(QKeySequence::SelectNextWord)) {
        int next = WordEnd(caret_);
        if (next == caret_) next = caret_ + 1;
        while (next < text_.size() && ClassOf(text_.at(next)) == 2) ++next;
        MoveCaret(next, event->matches(QKeySequence::SelectNextWord));
    } else if (event->matches(QKeySequence::MoveToPreviousWord) ||
               event->matches(QKeySequence::SelectPreviousWord)) {
        int previous = caret_ - 1;
        while (previous > 0 && ClassOf(text_.at(previous)) == 2) --previous;
        MoveCaret(std::max(0, WordStart(previous)),
                  event->matches(QKeySequence::SelectPreviousWord));
    } else if (event->matches(QKeySequence::Paste)) {
        ReplaceSelection(QApplication::clipboard()->text());
    } else if (event->key() == Qt::Key_Left) {
        MoveCaret(caret_ - 1, shift);
    } else if (event->key() == Qt::Key_Right) {
        MoveCaret(caret_ + 1, shift);
    } else if (event->key() == Qt::Key_Up) {
        toLine(line - 1);
    } else if (event->key() == Qt::Key_Down) {
        toLine(line + 1);
    } else if (event->key() == Qt::Key_PageUp) {
        toLine(line - VisibleLines());
    } else if (event->key() == Qt::Key_PageDown) {
        toLine(line + VisibleLines());
    } else if (event->key() == Qt::Key_Home) {
        MoveCaret(
            event->modifiers() & Qt::ControlModifier ? 0 : starts_[static_cast<std::size_t>(line)],
            shift);
    } else if (event->key() == Qt::Key_End) {
        MoveCaret(event->modifiers() & Qt::ControlModifier ? static_cast<int>(text_.size())
                                                           : LineEnd(line),
                  shift);
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        if (!HasSelection()) {
            MoveCaret(caret_ + (event->key() == Qt::Key_Delete ? 1 : -1), true);
        }
        ReplaceSelection(QString());
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        ReplaceSelection(event->text());
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void LogPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    const QPoint at = event->position().toPoint();
    if (sinceDoubleClick_.isValid() &&
        sinceDoubleClick_.elapsed() < QApplication::doubleClickInterval() &&
        (at - doubleClickAt_).manhattanLength() < QApplication::startDragDistance()) {
        sinceDoubleClick_.invalidate();
        const int line = LineOf(PositionAt(at));
        Select(LineStart(line), LineEnd(line));
        return;
    }
    MoveCaret(PositionAt(at), event->modifiers() & Qt::ShiftModifier);
}

void LogPane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const int position = PositionAt(at, true);
    Select(WordStart(position), WordEnd(position));
    sinceDoubleClick_.start();
    doubleClickAt_ = at;
}

std::unique_ptr<QMenu> LogPane::ContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    QAction* copy = menu->addAction(tr("&Copy"), this, &LogPane::Copy);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    menu->addSeparator();
    QAction* all = menu->addAction(tr("Select &All"), this, &LogPane::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!text_.isEmpty());
    return menu;
}

void LogPane::contextMenuEvent(QContextMenuEvent* event) {
    ContextMenu()->exec(event->globalPos());
}

void LogPane::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) MoveCaret(PositionAt(event->position().toPoint()), true);
}

void LogPane::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void LogPane::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void LogPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    verticalScrollBar()->setRange(0, std::max(0, LineCount() - VisibleLines()));
}

}  // namespace vexlo
