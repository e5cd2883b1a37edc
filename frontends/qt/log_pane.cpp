/*
 * A text pane drawn by hand on a QAbstractScrollArea. A TextModel holds the text, selection and
 * caret; the pane maps positions to pixels, paints the visible lines, and turns keys and mouse
 * input into model calls. The hidden vertical scroll bar counts lines, and its value is the first
 * visible line. The horizontal bar counts pixels, with a range taken from the tracked widest line.
 * Edits and caret moves only schedule an update; a zero-delay timer then runs Update once to fix
 * the ranges, scroll to the caret, and tell assistive technology of pending insertions, the caret
 * and the selection.
 */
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

#include "core/common/messages.h"
#include "frontends/qt/log_pane_accessible.h"

namespace vexlo {
namespace {

// Pixels left blank on each side of the text.
constexpr int kMargin = 2;

// A view over the QString's UTF-16 data, valid only while `text` is alive and unchanged.
std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.constData()),
            static_cast<std::size_t>(text.size())};
}

// Letters and digits as Qt knows them, for word selection.
bool QtLetterOrNumber(char32_t c) { return QChar::isLetterOrNumber(c); }

}  // namespace

LogPane::LogPane(QWidget* parent)
    : QAbstractScrollArea(parent), model_(LineBreaks::OneCharacter, &QtLetterOrNumber) {
    // The static makes the accessibility factory install once per process, on the first pane made.
    static const bool accessible = (QAccessible::installFactory(&LogPaneAccessible::Factory), true);
    (void)accessible;
    // The bar is hidden but still used: the pane sets its range and value itself, in lines.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // Any scroll, whether by keys, by the caret or by the horizontal bar, repaints the viewport.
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

QString LogPane::Text() const { return Q(model_.Text()); }

void LogPane::ReplaceSelection(const QString& text) {
    const int first = model_.LineOf(model_.SelectionStart());
    const int lastBefore = model_.LineOf(model_.SelectionEnd());
    const TextModel::Change change = model_.ReplaceSelection(View(text), QAccessible::isActive());
    const int lastAfter = model_.LineOf(change.from + static_cast<int>(change.inserted.size()));
    TrackWidest(first, lastBefore, lastAfter);
    viewport()->update();
    NotifyChange(change);
    // Scrolling and accessibility wait for the timer, so a burst of edits costs one Update.
    ScheduleUpdate();
}

int LogPane::LineWidth(int line) const {
    // The width in pixels of the whole line, measured as its longest prefix.
    return XOf(line, model_.LineEnd(line) - model_.LineStart(line));
}

// Lines `first` to `lastBefore` gave way to lines `first` to `lastAfter`. The lines around
// them are as wide as they were, so only the new ones are measured; the whole text is
// measured again only when the widest line went and no new one is as wide (a long log
// being edited would otherwise cost a pass over every line at each key).
void LogPane::TrackWidest(int first, int lastBefore, int lastAfter) {
    // A full pass is already due in UpdateSidewaysRange, so measuring here would be wasted.
    if (widestStale_) return;
    const bool widestTouched = widestLine_ >= first && widestLine_ <= lastBefore;
    if (widestLine_ > lastBefore) widestLine_ += lastAfter - lastBefore;
    const int before = widest_;
    // If the widest line was replaced, only the new lines compete for widest.
    if (widestTouched) widest_ = -1;
    // For example, a widest line of 400 pixels is replaced and the new lines reach at most 300, so
    // widest_ becomes 300 and the pane is marked stale.
    for (int line = first; line <= lastAfter; ++line) {
        if (const int width = LineWidth(line); width > widest_) {
            widest_ = width;
            widestLine_ = line;
        }
    }
    // Another line, not measured here, may be as wide as the one that went.
    if (widestTouched && widest_ < before) widestStale_ = true;
}

// What changed, told to assistive technology when any is listening. Appends that follow
// one another wait for the end of the turn and go as one insertion; any other change is
// said at once, after the appends before it.
void LogPane::NotifyChange(const TextModel::Change& change) {
    // Nothing is queued when no one listens or the change neither removed nor inserted anything.
    if (!QAccessible::isActive() || (change.removed.empty() && change.inserted.empty())) return;
    if (change.removed.empty()) {
        // An insertion follows the pending one when it starts where that one ends: pending from
        // 100 with 20 characters, and a change at 120, makes one insertion.
        const bool follows = pendingFrom_ >= 0 &&
                             pendingFrom_ + static_cast<int>(pendingText_.size()) == change.from;
        if (!follows) {
            SendPendingInsert();
            pendingFrom_ = change.from;
        }
        pendingText_ += change.inserted;
        return;
    }
    // Pending insertions go first, so the listener hears of changes in the order they happened.
    SendPendingInsert();
    if (change.inserted.empty()) {
        QAccessibleTextRemoveEvent event(this, change.from, Q(change.removed));
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(this, change.from, Q(change.removed), Q(change.inserted));
        QAccessible::updateAccessibility(&event);
    }
}

void LogPane::SendPendingInsert() {
    // pendingFrom_ of -1 means nothing is pending. If the listener went away meanwhile, the text
    // is dropped without an event.
    if (pendingFrom_ < 0) return;
    const int from = pendingFrom_;
    pendingFrom_ = -1;
    if (!QAccessible::isActive()) {
        pendingText_.clear();
        return;
    }
    QAccessibleTextInsertEvent event(this, from, Q(pendingText_));
    pendingText_.clear();
    QAccessible::updateAccessibility(&event);
}

// A text view's way: the caret's move when it moved, the selection when it changed; an
// empty selection that stays empty is no change.
void LogPane::SendCaretAndSelection() {
    const int start = model_.SelectionStart();
    const int end = model_.SelectionEnd();
    const int caret = model_.Caret();
    // For example, an empty selection at 5 that was told as empty at 3 is no selection change;
    // only the caret's move is sent.
    const bool selectionChanged =
        (start != end || toldStart_ != toldEnd_) && (start != toldStart_ || end != toldEnd_);
    const bool caretMoved = caret != toldCaret_;
    // The told values are kept even with no listener, so a listener that arrives later hears only
    // of what changes afterwards.
    toldStart_ = start;
    toldEnd_ = end;
    toldCaret_ = caret;
    if (!QAccessible::isActive()) return;
    if (selectionChanged) {
        QAccessibleTextSelectionEvent event(this, start, end);
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
    }
    if (caretMoved) {
        QAccessibleTextCursorEvent event(this, caret);
        QAccessible::updateAccessibility(&event);
    }
}

void LogPane::Copy() const {
    if (!model_.HasSelection()) return;
    QApplication::clipboard()->setText(Q(model_.Selected()));
}

void LogPane::Select(int anchor, int caret) {
    model_.Select(anchor, caret);
    viewport()->update();
    ScheduleUpdate();
}

void LogPane::SetSelection(int start, int end) {
    // The model turns start and end into an anchor and a caret; Select then repaints and schedules
    // the update.
    model_.SetSelection(start, end);
    Select(model_.Anchor(), model_.Caret());
}

QString LogPane::LineText(int line) const { return Q(model_.LineText(line)); }

int LogPane::XOf(int line, int column) const {
    // Measuring the prefix, rather than summing characters, keeps positions matching what drawText
    // draws.
    return fontMetrics().horizontalAdvance(LineText(line).left(column));
}

int LogPane::VisibleLines() const {
    // At least one line, so the page keys and the ranges still move on a tiny pane. Height 100,
    // margin 2 and spacing 16 give 96/16 = 6.
    return std::max(1, (viewport()->height() - 2 * kMargin) / fontMetrics().lineSpacing());
}

// The caret position nearest to a point, or with `under` the character under it.
int LogPane::PositionAt(const QPoint& point, bool under) const {
    // Clamped, so a click below the last line lands on it.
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
        // Without `under`, a point past half a character goes after it. For a width of 8 at left
        // 16, x=19 stops before the character (16+4 > 19), while x=21 goes after it. With `under`,
        // the loop stops at the character that contains x.
        if (left + (under ? width : width / 2) > x) break;
        left += width;
        ++column;
    }
    return model_.LineStart(line) + column;
}

void LogPane::MoveCaret(int position, bool keepAnchor) {
    // Marks the move as the reader's, so the next Update scrolls sideways as well.
    readerMoved_ = true;
    Select(keepAnchor ? model_.Anchor() : position, position);
}

// A tick may append thousands of times; the view follows the caret and a screen reader
// hears of it once, afterwards.
void LogPane::ScheduleUpdate() {
    // One timer at most is pending; later calls within the same turn join it.
    if (updatePending_) return;
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] { Update(); });
}

void LogPane::Update() {
    updatePending_ = false;
    // The range comes first, because ShowPosition may widen it, and the pending insertion is sent
    // before the caret so that listeners hear of the text before the caret within it.
    UpdateSidewaysRange();
    ShowPosition(model_.Caret(), readerMoved_);
    readerMoved_ = false;
    SendPendingInsert();
    SendCaretAndSelection();
}

void LogPane::UpdateSidewaysRange() {
    // The full pass that TrackWidest put off.
    if (widestStale_) {
        widestStale_ = false;
        widest_ = -1;
        for (int line = 0; line < LineCount(); ++line) {
            if (const int width = LineWidth(line); width > widest_) {
                widest_ = width;
                widestLine_ = line;
            }
        }
    }
    QScrollBar* h = horizontalScrollBar();
    const int width = viewport()->width();
    h->setPageStep(width);
    h->setSingleStep(fontMetrics().averageCharWidth());
    // The range lets the widest line's end come into view: 900 + 4 − 600 gives a maximum of 304.
    h->setRange(0, std::max(0, widest_ + 2 * kMargin - width));
}

void LogPane::ShowPosition(int position, bool sideways) {
    const int line = model_.LineOf(position);
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, LineCount() - VisibleLines()));
    // The pane scrolls only as far as needed to bring the caret's line into view, at the top or
    // the bottom.
    if (line < v->value()) v->setValue(line);
    if (line >= v->value() + VisibleLines()) v->setValue(line - VisibleLines() + 1);

    // Only moves by the reader scroll sideways; appends leave the horizontal position alone.
    if (!sideways) return;
    QScrollBar* h = horizontalScrollBar();
    const int x = XOf(line, position - model_.LineStart(line));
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
    const int line = model_.LineOf(position);
    const int column = position - model_.LineStart(line);
    const int x = kMargin - horizontalScrollBar()->value() + XOf(line, column);
    const int y = kMargin + (line - verticalScrollBar()->value()) * fontMetrics().lineSpacing();
    const QString text = LineText(line);
    // At a line's end there is no character, so the rectangle is 1 pixel wide.
    const int width = column < text.size() ? fontMetrics().horizontalAdvance(text.at(column)) : 1;
    return QRect(x, y, width, fontMetrics().lineSpacing());
}

void LogPane::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), background_);
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = metrics.lineSpacing();
    const int first = verticalScrollBar()->value();
    // The last row may be only partly visible, and it is painted too.
    const int last = std::min(LineCount() - 1, first + VisibleLines());
    const int dx = kMargin - horizontalScrollBar()->value();
    const int selFrom = model_.SelectionStart();
    const int selTo = model_.SelectionEnd();
    const int caret = model_.Caret();
    for (int line = first; line <= last; ++line) {
        const int y = kMargin + (line - first) * lineHeight;
        const int start = model_.LineStart(line);
        const int end = model_.LineEnd(line);
        const QString text = LineText(line);
        // The line is highlighted only where a non-empty selection overlaps it.
        if (selFrom < selTo && selFrom <= end && selTo >= start) {
            const int a = std::max(selFrom, start) - start;
            const int b = std::min(selTo, end) - start;
            const int x1 = metrics.horizontalAdvance(text.left(a));
            int x2 = metrics.horizontalAdvance(text.left(b));
            // A selection running past the line's end shows its line break as the width of a
            // space.
            if (selTo > end) x2 += metrics.horizontalAdvance(QLatin1Char(' '));  // the line break
            painter.fillRect(QRect(dx + x1, y, x2 - x1, lineHeight),
                             palette().color(QPalette::Highlight));
        }
        painter.setPen(textColour_);
        painter.drawText(dx, y + metrics.ascent(), text);
        // The caret is drawn only while the pane has focus; the focus handlers repaint for that.
        if (hasFocus() && caret >= start && caret <= end) {
            const int x = dx + metrics.horizontalAdvance(text.left(caret - start));
            painter.drawLine(x, y, x, y + lineHeight - 1);
        }
    }
}

void LogPane::keyPressEvent(QKeyEvent* event) {
    readerMoved_ = true;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int caret = model_.Caret();
    const int line = model_.LineOf(caret);
    const int column = caret - model_.LineStart(line);
    // Shortcuts are matched before plain keys, so Ctrl+Left is taken as a word move before
    // Key_Left could take it.
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        Copy();
        // Cut copies the selection, then removes it.
        if (event->matches(QKeySequence::Cut) && HasSelection()) ReplaceSelection(QString());
    } else if (event->matches(QKeySequence::MoveToNextWord) ||
               event->matches(QKeySequence::SelectNextWord)) {
        MoveCaret(model_.NextWord(caret), event->matches(QKeySequence::SelectNextWord));
    } else if (event->matches(QKeySequence::MoveToPreviousWord) ||
               event->matches(QKeySequence::SelectPreviousWord)) {
        MoveCaret(model_.PreviousWord(caret), event->matches(QKeySequence::SelectPreviousWord));
    } else if (event->matches(QKeySequence::Paste)) {
        ReplaceSelection(QApplication::clipboard()->text());
    } else if (event->key() == Qt::Key_Left) {
        MoveCaret(model_.CharacterBefore(caret), shift);
    } else if (event->key() == Qt::Key_Right) {
        MoveCaret(model_.CharacterAfter(caret), shift);
    } else if (event->key() == Qt::Key_Up) {
        MoveCaret(model_.InLine(line - 1, column), shift);
    } else if (event->key() == Qt::Key_Down) {
        MoveCaret(model_.InLine(line + 1, column), shift);
    } else if (event->key() == Qt::Key_PageUp) {
        MoveCaret(model_.InLine(line - VisibleLines(), column), shift);
    } else if (event->key() == Qt::Key_PageDown) {
        MoveCaret(model_.InLine(line + VisibleLines(), column), shift);
    } else if (event->key() == Qt::Key_Home) {
        MoveCaret(control ? 0 : model_.LineStart(line), shift);
    } else if (event->key() == Qt::Key_End) {
        MoveCaret(control ? model_.Size() : model_.LineEnd(line), shift);
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        // Without a selection, Backspace and Delete first select the character before or after the
        // caret, so one removal handles both keys.
        if (!HasSelection()) {
            MoveCaret(event->key() == Qt::Key_Delete ? model_.CharacterAfter(caret)
                                                     : model_.CharacterBefore(caret),
                      true);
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
    // A press near the last double-click and within the double-click interval selects the whole
    // line.
    if (sinceDoubleClick_.isValid() &&
        sinceDoubleClick_.elapsed() < QApplication::doubleClickInterval() &&
        (at - doubleClickAt_).manhattanLength() < QApplication::startDragDistance()) {
        // Invalidated so that a fourth press starts afresh.
        sinceDoubleClick_.invalidate();
        const int line = model_.LineOf(PositionAt(at));
        Select(model_.LineStart(line), model_.LineEnd(line));
        return;
    }
    MoveCaret(PositionAt(at), event->modifiers() & Qt::ShiftModifier);
}

void LogPane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    // `under` takes the word under the pointer rather than the nearest boundary.
    const int position = PositionAt(at, true);
    Select(model_.WordStart(position), model_.WordEnd(position));
    sinceDoubleClick_.start();
    doubleClickAt_ = at;
}

std::unique_ptr<QMenu> LogPane::ContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    QAction* copy =
        menu->addAction(QString::fromWCharArray(messages::kPaneCopy), this, &LogPane::Copy);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    menu->addSeparator();
    QAction* all = menu->addAction(QString::fromWCharArray(messages::kPaneSelectAll), this,
                                   &LogPane::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(model_.Size() > 0);
    return menu;
}

void LogPane::contextMenuEvent(QContextMenuEvent* event) {
    // exec blocks until the menu closes; the temporary unique_ptr then deletes the menu.
    ContextMenu()->exec(event->globalPos());
}

void LogPane::mouseMoveEvent(QMouseEvent* event) {
    // Dragging with the left button held extends the selection from the anchor.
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
    // A new height changes how many lines fit, and a new width changes the sideways range.
    verticalScrollBar()->setRange(0, std::max(0, LineCount() - VisibleLines()));
    UpdateSidewaysRange();
}

}  // namespace vexlo
