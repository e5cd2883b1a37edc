// The log pane's text as a model, without a toolkit: the text, its lines, its words and
// the selection with the rich-edit rules the dialog's logic relies on. The Qt pane draws
// it and the in-memory window holds it; both get the same lines, words and selection.
//
// Positions count characters of the string type the model holds (UTF-16 units for Qt,
// wchar_t for the in-memory window). A line ends at a line feed, at a carriage return or
// at a CR LF pair; no position ever falls inside such a pair.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexlo {

// What a character is to word selection: a word is a run of Word characters or of Space
// characters; a line break ends every word; any Other character is a word by itself.
enum class CharClass { Word, Space, Break, Other };

// What becomes of the line breaks of inserted text.
enum class LineBreaks {
    AsGiven,       // kept as they are: a CR LF pair stays two characters
    OneCharacter,  // each CR, LF or CR LF becomes one line feed, as a rich-edit control does
};

// Letters and digits beyond ASCII are the toolkit's to know; the core knows ASCII only.
using IsLetterOrNumber = bool (*)(char32_t);
bool IsAsciiLetterOrNumber(char32_t c);
CharClass ClassOf(char32_t c, IsLetterOrNumber letterOrNumber = &IsAsciiLetterOrNumber);

// The text's characters in one block grown with realloc, which the C library can often
// extend where it is: a long log then costs about its own size, where a string's doubling
// into a new block leaves the old one's pages to the process.
template <class Char>
class TextBuffer {
public:
    using View = std::basic_string_view<Char>;

    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    TextBuffer(TextBuffer&& other) noexcept { Swap(other); }
    TextBuffer& operator=(TextBuffer&& other) noexcept {
        Swap(other);
        return *this;
    }
    ~TextBuffer();

    View Get() const { return {data_, size_}; }
    std::size_t Size() const { return size_; }
    // The characters from `at` to `at + count` give way to `text`.
    void Replace(std::size_t at, std::size_t count, View text);
    void Clear() { size_ = 0; }

private:
    void Swap(TextBuffer& other) noexcept;

    Char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

template <class Char>
class PaneText {
public:
    using String = std::basic_string<Char>;
    using View = std::basic_string_view<Char>;

    // What an edit did: at `from`, `removed` gave way to `inserted` (as stored).
    struct Change {
        int from = 0;
        String removed;
        String inserted;
    };

    explicit PaneText(LineBreaks breaks = LineBreaks::AsGiven,
                      IsLetterOrNumber letterOrNumber = &IsAsciiLetterOrNumber)
        : breaks_(breaks), letterOrNumber_(letterOrNumber) {}

    View Text() const { return text_.Get(); }
    int Size() const { return static_cast<int>(text_.Size()); }

    // Lines: each has a start, an end (where its break begins, or the text's end) and the
    // start of the next line (after the break).
    int LineCount() const { return static_cast<int>(starts_.size()); }
    int LineOf(int position) const;
    int LineStart(int line) const { return starts_[static_cast<std::size_t>(line)]; }
    int LineEnd(int line) const;
    int LineAfter(int line) const;  // the next line's start, or the text's end
    View LineText(int line) const;

    // The selection: the anchor stays where it began, the caret moves.
    int Caret() const { return caret_; }
    int Anchor() const { return anchor_; }
    int SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    int SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    bool HasSelection() const { return caret_ != anchor_; }
    View Selected() const;
    // Both ends are clamped to the text and kept off the middle of a CR LF pair.
    void Select(int anchor, int caret);
    // The rich-edit convention: (0, -1) selects everything; a negative start leaves an
    // empty selection at the end.
    void SetSelection(int start, int end);
    // Replaces the selection by `text` (line breaks as the model keeps them) and leaves
    // an empty selection after it. The text removed is in the change only when asked for.
    Change ReplaceSelection(View text, bool keepRemoved = true);

    // Words, for double clicks and Ctrl with the arrow keys.
    CharClass ClassAt(int position) const;
    int WordStart(int position) const;
    int WordEnd(int position) const;
    int NextWord(int position) const;      // the start of the next word, past white space
    int PreviousWord(int position) const;  // the start of this or the previous word

    // Caret moves by keys: one character (a CR LF pair counts as one), or to `column` of
    // another line (clamped to the lines there are and to that line's end).
    int CharacterBefore(int position) const;
    int CharacterAfter(int position) const;
    int InLine(int line, int column) const;

private:
    int Clamp(int position) const;
    bool InsidePair(int position) const;
    void Reindex(int from);

    LineBreaks breaks_;
    IsLetterOrNumber letterOrNumber_;
    TextBuffer<Char> text_;
    std::vector<int> starts_{0};  // where each line begins
    int caret_ = 0;
    int anchor_ = 0;
};

extern template class TextBuffer<wchar_t>;
extern template class TextBuffer<char16_t>;
extern template class PaneText<wchar_t>;
extern template class PaneText<char16_t>;

}  // namespace vexlo
