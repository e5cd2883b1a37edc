// What a screen reader learns of the log pane: an editable multi-line text, its
// selection and caret, and its text by character, word or line, read from the pane's
// text model. Lines are found through the model's index, so reading a long log line by
// line stays cheap.
#pragma once

#include <QAccessibleWidget>

namespace vexlo {

class LogPane;

class LogPaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LogPaneAccessible(LogPane* pane);

    // Given to QAccessible::installFactory: the interface for every LogPane.
    static QAccessibleInterface* Factory(const QString& className, QObject* object);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    LogPane* Pane() const;
    // The line around offset, with its break, as line boundaries count it.
    QString Line(int line, int* startOffset, int* endOffset) const;
};

}  // namespace vexlo
