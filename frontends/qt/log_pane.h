// The log pane: white text on black, no wrapping, editable, and light enough to hold a
// long conversion's log. The whole text is one string with an index of line starts, so
// 100,000 lines cost little more than their characters; only the visible lines are laid
// out, when they are painted.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <vector>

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

    const QString& Text() const { return text_; }
    int Caret() const { return caret_; }
    bool HasSelection() const { return caret_ != anchor_; }
    int LineCount() const { return static_cast<int>(starts_.size()); }
    QColor TextColour() const { return textColour_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int LineOf(int position) const;
    int LineEnd(int line) const;  // the position of the line's break, or the text's end
    QString LineText(int line) const;
    int XOf(int line, int column) const;
    int PositionAt(const QPoint& point) const;
    int VisibleLines() const;
    void MoveCaret(int position, bool keepAnchor);
    void Reindex(int fromLine);
    void ScheduleFollowCaret();
    void FollowCaret();

    QString text_;
    std::vector<int> starts_{0};  // where each line begins
    int caret_ = 0;
    int anchor_ = 0;
    bool followPending_ = false;
    QColor background_{Qt::white};
    QColor textColour_{Qt::black};
};

}  // namespace vexlo
