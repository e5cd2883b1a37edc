// The log pane: white text on black, no wrapping, editable, and light enough to hold a
// long conversion's log. The whole text is one string with an index of line starts, so
// 100,000 lines cost little more than their characters; only the visible lines are laid
// out, when they are painted. (Qt's plain-text editor needs about twice the memory for
// such a log: its document keeps two structures per line besides the text.)
//
// It behaves as a desktop text area does: a context menu with Copy and Select All, a
// double click selects a word and a triple click a line, the usual selection and copy
// keys, and a screen reader reads it through LogPaneAccessible.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <memory>
#include <vector>

class QMenu;

namespace vexlo {

class LogPane : public QAbstractScrollArea {
public:
    explicit LogPane(QWidget* parent = nullptr);

    // The rich-edit operations the dialog's logic uses. Positions count characters; a
    // line break is one character. Every carriage return and line feed in inserted text
    // starts a new line, a CR LF pair counting as one.
    void ReplaceSelection(const QString& text);
    // (0, -1) selects everything; a negative start leaves an empty selection at the end.
    void SetSelection(int start, int end);
    void SetBackground(const QColor& colour);
    void SetTextColour(const QColor& colour);

    void Copy() const;
    void SelectAll() { SetSelection(0, -1); }
    // Copy and Select All, as the pane's context menu offers them.
    std::unique_ptr<QMenu> ContextMenu();

    const QString& Text() const { return text_; }
    int Caret() const { return caret_; }
    int Anchor() const { return anchor_; }
    bool HasSelection() const { return caret_ != anchor_; }
    int LineCount() const { return static_cast<int>(starts_.size()); }
    QColor TextColour() const { return textColour_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class LogPaneAccessible;

    int LineOf(int position) const;
    int LineStart(int line) const { return starts_[static_cast<std::size_t>(line)]; }
    int LineEnd(int line) const;  // the position of the line's break, or the text's end
    QString LineText(int line) const;
    int XOf(int line, int column) const;
    int PositionAt(const QPoint& point, bool under = false) const;
    int VisibleLines() const;
    void MoveCaret(int position, bool keepAnchor);
    void Select(int anchor, int caret);
    int WordStart(int position) const;
    int WordEnd(int position) const;
    void NotifyCaret();
    void NotifyChange(int from, const QString& removed, const QString& inserted);
    void Reindex(int fromLine);
    void ScheduleFollowCaret();
    void FollowCaret();
    void ShowPosition(int position);
    QRect CharacterRect(int position) const;  // in the viewport's coordinates

    QString text_;
    std::vector<int> starts_{0};  // where each line begins
    int caret_ = 0;
    int anchor_ = 0;
    bool followPending_ = false;
    // A press this soon after a double click, near it, is a triple click.
    QElapsedTimer sinceDoubleClick_;
    QPoint doubleClickAt_;
    QColor background_{Qt::white};
    QColor textColour_{Qt::black};
};

}  // namespace vexlo
