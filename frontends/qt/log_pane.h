// The log pane: white text on black, no wrapping (a sideways scroll bar for long lines,
// which the reader drives: the pane never scrolls sideways by itself), editable, and light enough
// to hold a long conversion's log. The text, its lines, words and selection are a PaneText (one
// string with an index of line starts, so 100,000 lines cost little more than their
// characters); this widget draws it, laying out only the visible lines when they are
// painted, and turns keys and clicks into the model's moves. (Qt's plain-text editor
// needs about twice the memory for such a log: its document keeps two structures per
// line besides the text.)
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
#include <string_view>

#include "core/pane/pane_text.h"

class QMenu;

namespace vexlo {

// The pane's text as Qt holds it.
inline QString Q(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

class LogPane : public QAbstractScrollArea {
public:
    using TextModel = PaneText<char16_t>;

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

    const TextModel& Model() const { return model_; }
    QString Text() const;
    int Caret() const { return model_.Caret(); }
    int Anchor() const { return model_.Anchor(); }
    bool HasSelection() const { return model_.HasSelection(); }
    int LineCount() const { return model_.LineCount(); }

    // What a screen reader may do and ask beyond the model: select, move the caret, bring
    // a position into view, and where characters are drawn.
    void Select(int anchor, int caret);
    void MoveCaret(int position, bool keepAnchor);
    // `sideways` also scrolls the lines sideways to the position, as a move of the
    // reader's does; the dialog's appends bring only the line into view.
    void ShowPosition(int position, bool sideways = true);
    QRect CharacterRect(int position) const;  // in the viewport's coordinates
    // The caret position nearest to a point, or with `under` the character under it.
    int PositionAt(const QPoint& point, bool under = false) const;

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
    QString LineText(int line) const;
    int XOf(int line, int column) const;
    int LineWidth(int line) const;
    int VisibleLines() const;
    void NotifyChange(const TextModel::Change& change);
    void SendPendingInsert();
    void SendCaretAndSelection();
    // After the edits and moves of one turn of the event loop: the view follows the caret
    // and a screen reader hears what changed.
    void ScheduleUpdate();
    void Update();
    // The sideways scroll bar's range: the widest line against the viewport's width.
    void UpdateSidewaysRange();
    void TrackWidest(int first, int lastBefore, int lastAfter);

    TextModel model_;
    bool updatePending_ = false;
    // The caret was moved by the reader (keys, mouse, a screen reader) in this turn.
    bool readerMoved_ = false;
    // The widest line, its width in pixels; stale once an edit took it away, until the
    // lines are measured again.
    int widest_ = 0;
    int widestLine_ = 0;
    bool widestStale_ = false;
    // What a screen reader has been told: the appends not yet said (one insertion for a
    // batch, as a text view sends it), and the caret and selection it last heard of.
    int pendingFrom_ = -1;
    std::u16string pendingText_;
    int toldCaret_ = 0, toldStart_ = 0, toldEnd_ = 0;
    // A press this soon after a double click, near it, is a triple click.
    QElapsedTimer sinceDoubleClick_;
    QPoint doubleClickAt_;
    QColor background_{Qt::white};
    QColor textColour_{Qt::black};
};

}  // namespace vexlo
