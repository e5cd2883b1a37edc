/*
 * Answers a screen reader's questions about a LogPane by reading the pane's text model and calling
 * the pane's own selection, caret and scrolling methods, so it keeps no state of its own. Line
 * boundaries come from the model's line index through Line; character and word boundaries go to
 * Qt's default text interface, which works from text() and characterCount(). Offsets from the
 * reader are clamped to the text's size before they reach the model, and rectangles and points are
 * mapped between the viewport and the screen.
 */
#include "frontends/qt/log_pane_accessible.h"

#include <algorithm>

#include "frontends/qt/log_pane.h"

namespace vexlo {

LogPaneAccessible::LogPaneAccessible(LogPane* pane)
    : QAccessibleWidget(pane, QAccessible::EditableText) {}

QAccessibleInterface* LogPaneAccessible::Factory(const QString&, QObject* object) {
    // Any other object gets null, so this factory gives no interface for it.
    if (auto* pane = dynamic_cast<LogPane*>(object)) return new LogPaneAccessible(pane);
    return nullptr;
}

// The widget is the LogPane given to the constructor, so the static cast holds.
LogPane* LogPaneAccessible::Pane() const { return static_cast<LogPane*>(widget()); }

QAccessible::State LogPaneAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

// Both bases have a text(); this is the widget's name and description.
QString LogPaneAccessible::text(QAccessible::Text t) const { return QAccessibleWidget::text(t); }

void* LogPaneAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Qt expects the pointer of the text interface base for TextInterface, which differs from
    // this; every other type goes to the widget's default.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void LogPaneAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    const LogPane::TextModel& model = Pane()->Model();
    // Only index 0 exists, and only while something is selected; otherwise both offsets stay 0.
    if (selectionIndex != 0 || !model.HasSelection()) return;
    *startOffset = model.SelectionStart();
    *endOffset = model.SelectionEnd();
}

int LogPaneAccessible::selectionCount() const { return Pane()->HasSelection() ? 1 : 0; }

// The pane holds one selection; a new one replaces it.
void LogPaneAccessible::addSelection(int startOffset, int endOffset) {
    Pane()->Select(startOffset, endOffset);
}

void LogPaneAccessible::removeSelection(int selectionIndex) {
    // Collapses the selection onto the caret, so the caret stays where it was.
    if (selectionIndex == 0) Pane()->Select(Pane()->Caret(), Pane()->Caret());
}

void LogPaneAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) Pane()->Select(startOffset, endOffset);
}

int LogPaneAccessible::cursorPosition() const { return Pane()->Caret(); }

// With keepAnchor false the anchor follows, so setting the cursor also ends any selection.
void LogPaneAccessible::setCursorPosition(int position) { Pane()->MoveCaret(position, false); }

QString LogPaneAccessible::text(int startOffset, int endOffset) const {
    const int size = characterCount();
    startOffset = std::clamp(startOffset, 0, size);
    // An end below zero means the end of the text, and an end before the start becomes the start.
    // For example, with 10 characters, (3, -1) gives characters 3 to 9 and (7, 4) gives an empty
    // string.
    endOffset = endOffset < 0 ? size : std::clamp(endOffset, startOffset, size);
    return Q(Pane()->Model().Text().substr(static_cast<std::size_t>(startOffset),
                                           static_cast<std::size_t>(endOffset - startOffset)));
}

QString LogPaneAccessible::Line(int line, int* startOffset, int* endOffset) const {
    const LogPane::TextModel& model = Pane()->Model();
    // A line before the first or past the last reports -1 for both offsets and empty text.
    if (line < 0 || line >= model.LineCount()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = model.LineStart(line);
    *endOffset = model.LineAfter(line);
    return text(*startOffset, *endOffset);
}

QString LogPaneAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                            int* startOffset, int* endOffset) const {
    if (type != QAccessible::LineBoundary) {
        return QAccessibleTextInterface::textBeforeOffset(offset, type, startOffset, endOffset);
    }
    return Line(Pane()->Model().LineOf(std::clamp(offset, 0, characterCount())) - 1, startOffset,
                endOffset);
}

QString LogPaneAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                           int* startOffset, int* endOffset) const {
    if (type != QAccessible::LineBoundary) {
        return QAccessibleTextInterface::textAfterOffset(offset, type, startOffset, endOffset);
    }
    // On the last line this is LineCount(), past the end, so Line reports nothing.
    return Line(Pane()->Model().LineOf(std::clamp(offset, 0, characterCount())) + 1, startOffset,
                endOffset);
}

QString LogPaneAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                        int* startOffset, int* endOffset) const {
    if (type != QAccessible::LineBoundary) {
        return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
    }
    return Line(Pane()->Model().LineOf(std::clamp(offset, 0, characterCount())), startOffset,
                endOffset);
}

int LogPaneAccessible::characterCount() const { return Pane()->Model().Size(); }

QRect LogPaneAccessible::characterRect(int offset) const {
    const QRect r = Pane()->CharacterRect(std::clamp(offset, 0, characterCount()));
    // Only the corner is mapped to the screen; the size stays as it is.
    return QRect(Pane()->viewport()->mapToGlobal(r.topLeft()), r.size());
}

int LogPaneAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = Pane()->viewport()->mapFromGlobal(point);
    // A point outside the visible viewport names no character; inside, `under` asks for the
    // character under the point, not the nearest caret position.
    if (!Pane()->viewport()->rect().contains(local)) return -1;
    return Pane()->PositionAt(local, true);
}

void LogPaneAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The end is shown first and then the start, so when the range does not fit, its start is what
    // stays in view.
    Pane()->ShowPosition(std::clamp(endIndex, 0, characterCount()));
    Pane()->ShowPosition(std::clamp(startIndex, 0, characterCount()));
}

// One run of the pane's single style.
QString LogPaneAccessible::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    // An empty string tells the reader no attributes are set anywhere.
    return {};
}

}  // namespace vexlo
