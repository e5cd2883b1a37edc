/*
 * The pane model keeps its characters in a buffer grown with realloc, and its line starts in a
 * sorted vector. After each edit that vector is rebuilt from just before the edit point. Positions
 * handed out pass through Clamp and are stepped off the LF of a CR LF pair, so a caret never lands
 * between the two. Word and caret moves classify one character at a time through ClassOf.
 * ReplaceSelection writes through TextBuffer::Replace, re-indexes the lines, then places the
 * caret. Both character types are instantiated at the end, so the template bodies stay out of the
 * header.
 */
#include "core/pane/pane_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vexlo {

bool IsAsciiLetterOrNumber(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

CharClass ClassOf(char32_t c, IsLetterOrNumber letterOrNumber) {
    // CR and LF are tested before the ASCII branch, so they are Break rather than Other, and
    // underscore joins words. The callback is asked only about characters from 0x80 up.
    if (c == U'\r' || c == U'\n') return CharClass::Break;
    if (c == U' ' || c == U'\t') return CharClass::Space;
    if (c == U'_') return CharClass::Word;
    if (c < 0x80) return IsAsciiLetterOrNumber(c) ? CharClass::Word : CharClass::Other;
    return letterOrNumber(c) ? CharClass::Word : CharClass::Other;
}

namespace {

constexpr char32_t kCr = U'\r';
constexpr char32_t kLf = U'\n';

template <class Char>
std::basic_string<Char> OneCharacterBreaks(std::basic_string_view<Char> text) {
    std::basic_string<Char> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a\r\nb\rc" becomes "a\nb\nc": the extra ++i skips a pair's LF, so the pair yields a
        // single LF.
        if (static_cast<char32_t>(text[i]) == kCr) {
            out.push_back(static_cast<Char>(kLf));
            if (i + 1 < text.size() && static_cast<char32_t>(text[i + 1]) == kLf) ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

template <class Char>
TextBuffer<Char>::~TextBuffer() {
    // A moved-from buffer holds the other side's old block or null, and freeing null does nothing.
    std::free(data_);
}

template <class Char>
void TextBuffer<Char>::Swap(TextBuffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
}

template <class Char>
void TextBuffer<Char>::Replace(std::size_t at, std::size_t count, View text) {
    const std::size_t size = size_ - count + text.size();
    if (size > capacity_) {
        // Growth is at least half the capacity plus 64: from capacity 100, an edit needing 120
        // gets max(120, 100 + 50 + 64) = 214.
        const std::size_t capacity = std::max(size, capacity_ + capacity_ / 2 + 64);
        void* grown = std::realloc(data_, capacity * sizeof(Char));
        if (grown == nullptr) throw std::bad_alloc();
        data_ = static_cast<Char*>(grown);
        capacity_ = capacity;
    }
    // Requires at + count <= size_. Growth comes first so the shifted tail has room; memmove
    // handles the overlap. Example: size 10, replacing 2 characters at 3 with 5 moves a tail of 5
    // from index 5 to index 8, for a new size of 13.
    const std::size_t tail = size_ - at - count;
    if (tail > 0 && count != text.size()) {
        std::memmove(data_ + at + text.size(), data_ + at + count, tail * sizeof(Char));
    }
    if (!text.empty()) std::memcpy(data_ + at, text.data(), text.size() * sizeof(Char));
    size_ = size;
}

template <class Char>
int PaneText<Char>::Clamp(int position) const {
    return std::clamp(position, 0, Size());
}

template <class Char>
bool PaneText<Char>::InsidePair(int position) const {
    const View text = text_.Get();
    // True only between a CR and the LF right after it; callers step such a position back, or on,
    // so the pair acts as one character.
    return position > 0 && position < Size() &&
           static_cast<char32_t>(text[static_cast<std::size_t>(position) - 1]) == kCr &&
           static_cast<char32_t>(text[static_cast<std::size_t>(position)]) == kLf;
}

template <class Char>
int PaneText<Char>::LineOf(int position) const {
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), Clamp(position));
    return static_cast<int>(it - starts_.begin()) - 1;
}

template <class Char>
int PaneText<Char>::LineAfter(int line) const {
    const auto next = static_cast<std::size_t>(line) + 1;
    return next < starts_.size() ? starts_[next] : Size();
}

template <class Char>
int PaneText<Char>::LineEnd(int line) const {
    const auto next = static_cast<std::size_t>(line) + 1;
    if (next >= starts_.size()) return Size();
    int end = starts_[next] - 1;  // the break's last character
    if (InsidePair(end)) --end;
    return end;
}

template <class Char>
typename PaneText<Char>::View PaneText<Char>::LineText(int line) const {
    const int start = LineStart(line);
    return text_.Get().substr(static_cast<std::size_t>(start),
                              static_cast<std::size_t>(LineEnd(line) - start));
}

template <class Char>
typename PaneText<Char>::View PaneText<Char>::Selected() const {
    return text_.Get().substr(static_cast<std::size_t>(SelectionStart()),
                              static_cast<std::size_t>(SelectionEnd() - SelectionStart()));
}

template <class Char>
void PaneText<Char>::Select(int anchor, int caret) {
    anchor_ = Clamp(anchor);
    caret_ = Clamp(caret);
    if (InsidePair(anchor_)) --anchor_;
    if (InsidePair(caret_)) --caret_;
}

template <class Char>
void PaneText<Char>::SetSelection(int start, int end) {
    if (start < 0) {
        Select(Size(), Size());
        return;
    }
    const int anchor = std::min(start, Size());
    Select(anchor, end < 0 ? Size() : std::clamp(end, anchor, Size()));
}

template <class Char>
typename PaneText<Char>::Change PaneText<Char>::ReplaceSelection(View text, bool keepRemoved) {
    Change change;
    change.from = SelectionStart();
    const int to = SelectionEnd();
    change.inserted = breaks_ == LineBreaks::OneCharacter ? OneCharacterBreaks(text) : String(text);
    const auto from = static_cast<std::size_t>(change.from);
    const auto count = static_cast<std::size_t>(to - change.from);
    // Copied before Replace overwrites those characters; with keepRemoved false, removed stays
    // empty.
    if (keepRemoved) change.removed = String(text_.Get().substr(from, count));
    text_.Replace(from, count, change.inserted);
    Reindex(change.from);
    caret_ = anchor_ = change.from + static_cast<int>(change.inserted.size());
    // A lone CR inserted just before an existing LF forms a new pair, with the caret inside it, so
    // the caret steps past the LF.
    if (InsidePair(caret_)) caret_ = anchor_ = caret_ + 1;
    return change;
}

// The lines from the one before `from` on are found again: a CR before `from` may have
// become the first half of a CR LF pair.
template <class Char>
void PaneText<Char>::Reindex(int from) {
    const int scan = std::max(0, from - 1);
    // The search starts at begin() + 1, so the leading 0 is never erased. With starts {0, 3, 7}
    // and an edit at 3, scan is 2, only {0} remains, and the loop finds the break at 2 again.
    starts_.erase(std::upper_bound(starts_.begin() + 1, starts_.end(), scan), starts_.end());
    const View text = text_.Get();
    const std::size_t size = text.size();
    for (auto i = static_cast<std::size_t>(scan); i < size; ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        // A CR alone is a break; in a pair, the next line's start is pushed once, after the LF.
        if (c == kLf ||
            (c == kCr && !(i + 1 < size && static_cast<char32_t>(text[i + 1]) == kLf))) {
            starts_.push_back(static_cast<int>(i) + 1);
        }
    }
}

template <class Char>
CharClass PaneText<Char>::ClassAt(int position) const {
    // Not clamped: requires 0 <= position < Size().
    return ClassOf(static_cast<char32_t>(text_.Get()[static_cast<std::size_t>(position)]),
                   letterOrNumber_);
}

template <class Char>
int PaneText<Char>::WordStart(int position) const {
    position = Clamp(position);
    if (position == Size()) return position;
    const CharClass kind = ClassAt(position);
    // A break or an Other character is a word by itself, so its start is the position itself; only
    // Word and Space runs reach further left.
    if (kind == CharClass::Break || kind == CharClass::Other) return position;
    while (position > 0 && ClassAt(position - 1) == kind) --position;
    return position;
}

template <class Char>
int PaneText<Char>::WordEnd(int position) const {
    position = Clamp(position);
    if (position == Size()) return position;
    const CharClass kind = ClassAt(position);
    if (kind == CharClass::Break) return position;
    // An Other character ends one past itself. At a break the end does not move, and NextWord
    // takes that as a signal to step one character.
    if (kind == CharClass::Other) return position + 1;
    while (position < Size() && ClassAt(position) == kind) ++position;
    return position;
}

template <class Char>
int PaneText<Char>::NextWord(int position) const {
    position = Clamp(position);
    int next = WordEnd(position);
    // Stepping with CharacterAfter crosses a CR LF pair as one character, so the result moves
    // forward unless the position is already at the end.
    if (next == position) next = CharacterAfter(position);
    while (next < Size() && ClassAt(next) == CharClass::Space) ++next;
    return next;
}

template <class Char>
int PaneText<Char>::PreviousWord(int position) const {
    int previous = CharacterBefore(Clamp(position));
    while (previous > 0 && ClassAt(previous) == CharClass::Space) --previous;
    // After spaces, previous may sit on a pair's LF; moving it to the CR lets WordStart see the
    // break.
    if (InsidePair(previous)) --previous;
    return WordStart(previous);
}

template <class Char>
int PaneText<Char>::CharacterBefore(int position) const {
    const int before = Clamp(position - 1);
    // Clamping makes position 0 give 0; landing on a pair's LF moves one further, onto the CR.
    return InsidePair(before) ? before - 1 : before;
}

template <class Char>
int PaneText<Char>::CharacterAfter(int position) const {
    const int after = Clamp(position + 1);
    return InsidePair(after) ? after + 1 : after;
}

template <class Char>
int PaneText<Char>::InLine(int line, int column) const {
    line = std::clamp(line, 0, LineCount() - 1);
    return std::min(LineStart(line) + std::max(0, column), LineEnd(line));
}

// These match the extern declarations in the header, so other files use these classes without
// compiling the bodies.
template class TextBuffer<wchar_t>;
template class TextBuffer<char16_t>;
template class PaneText<wchar_t>;
template class PaneText<char16_t>;

}  // namespace vexlo
