// The log pane's text model: lines, words and the selection, as both windows use them.
#include "core/pane/pane_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/common/messages.h"
#include "core/monitor/line_cap.h"

namespace vexlo {
namespace {

using Text = PaneText<wchar_t>;

Text Holding(const std::wstring& text, LineBreaks breaks = LineBreaks::AsGiven) {
    Text pane(breaks);
    pane.ReplaceSelection(text);
    return pane;
}

std::wstring Word(const Text& pane, int position) {
    const int start = pane.WordStart(position);
    return std::wstring(pane.Text().substr(
        static_cast<std::size_t>(start), static_cast<std::size_t>(pane.WordEnd(position) - start)));
}

TEST(PaneWords, AWordIsARunOfOneClassThatNoLineBreakCrosses) {
    const Text pane = Holding(L"time=00:00:01.00  speed\r\nnext_line");
    EXPECT_EQ(Word(pane, 1), L"time");
    EXPECT_EQ(Word(pane, 4), L"=");  // punctuation stands alone
    EXPECT_EQ(Word(pane, 17), L"  ");
    EXPECT_EQ(Word(pane, 22), L"speed");  // its last letter, before the break
    EXPECT_EQ(Word(pane, 23), L"");       // the break itself is no word
    EXPECT_EQ(Word(pane, 25), L"next_line");
    EXPECT_EQ(Word(pane, pane.Size()), L"");
}

TEST(PaneWords, WordMovesStopAtTheTextsEnds) {
    const Text pane = Holding(L"ab  cd\r\nef");
    EXPECT_EQ(pane.NextWord(0), 4);
    EXPECT_EQ(pane.NextWord(4), 6);  // onto the line's end
    EXPECT_EQ(pane.NextWord(6), 8);  // over the whole CR LF pair
    EXPECT_EQ(pane.NextWord(10), 10);
    EXPECT_EQ(pane.PreviousWord(8), 6);  // back over the pair to the line's end
    EXPECT_EQ(pane.PreviousWord(6), 4);
    EXPECT_EQ(pane.PreviousWord(4), 0);
    EXPECT_EQ(pane.PreviousWord(0), 0);  // Ctrl+Left at the start read before the text
}

TEST(PaneWords, CharactersBeyondAsciiAreLettersOnlyWhenTheToolkitSaysSo) {
    EXPECT_EQ(ClassOf(U'\u00e9'), CharClass::Other);
    EXPECT_EQ(ClassOf(U'\u00e9', [](char32_t) { return true; }), CharClass::Word);
    EXPECT_EQ(ClassOf(U'\t'), CharClass::Space);
    EXPECT_EQ(ClassOf(U'\r'), CharClass::Break);
    EXPECT_EQ(ClassOf(U'_'), CharClass::Word);
}

// The in-memory window keeps a CR LF pair as two characters; no position falls inside it,
// and a line's end is where its break begins.
TEST(PaneLines, ACrLfPairIsOneBreakEvenWhenItArrivesInTwoPieces) {
    Text pane = Holding(L"ab\r");
    EXPECT_EQ(pane.LineCount(), 2);
    pane.ReplaceSelection(L"\ncd\ref\n");
    EXPECT_EQ(std::wstring(pane.Text()), L"ab\r\ncd\ref\n");
    ASSERT_EQ(pane.LineCount(), 4);
    EXPECT_EQ(pane.LineText(0), L"ab");
    EXPECT_EQ(pane.LineEnd(0), 2);
    EXPECT_EQ(pane.LineAfter(0), 4);
    EXPECT_EQ(pane.LineText(1), L"cd");
    EXPECT_EQ(pane.LineText(2), L"ef");
    EXPECT_EQ(pane.LineText(3), L"");
    EXPECT_EQ(pane.LineOf(3), 0);
    EXPECT_EQ(pane.LineOf(4), 1);
    EXPECT_EQ(pane.LineOf(pane.Size() + 5), 3);
}

TEST(PaneLines, TheQtPaneTurnsEveryBreakIntoOneCharacter) {
    const Text pane = Holding(L"a\r\nb\rc\nd", LineBreaks::OneCharacter);
    EXPECT_EQ(std::wstring(pane.Text()), L"a\nb\nc\nd");
    EXPECT_EQ(pane.LineCount(), 4);
}

TEST(PaneSelection, TheCaretStaysOffTheMiddleOfALineBreak) {
    Text pane = Holding(L"abc\r\nd\r\nlonger line");
    pane.Select(4, 4);  // between CR and LF
    EXPECT_EQ(pane.Caret(), 3);
    EXPECT_EQ(pane.CharacterAfter(3), 5);
    EXPECT_EQ(pane.CharacterBefore(5), 3);
    // Up and Down keep the column but stop at a shorter line's end, before its break.
    EXPECT_EQ(pane.InLine(1, 3), 6);
    EXPECT_EQ(pane.InLine(0, 10), 3);
    EXPECT_EQ(pane.InLine(-1, 2), 2);
    EXPECT_EQ(pane.InLine(9, 4), 12);
    // A line's selection (a triple click) holds the line without its break.
    pane.Select(pane.LineStart(1), pane.LineEnd(1));
    EXPECT_EQ(pane.Selected(), L"d");
}

// The dialog's rich-edit calls: (0, -1) selects all, (-1, -1) goes to the end, and an
// insertion replaces the user's selection, wherever the user made it.
TEST(PaneSelection, TheRichEditConventionAndReplacingTheSelection) {
    Text pane = Holding(L"abcdef");
    pane.SetSelection(0, -1);
    EXPECT_EQ(pane.Selected(), L"abcdef");
    pane.SetSelection(4, 2);  // an end before the start selects nothing
    EXPECT_FALSE(pane.HasSelection());
    pane.SetSelection(9, 12);
    EXPECT_EQ(pane.Caret(), 6);
    pane.SetSelection(1, 3);
    const Text::Change change = pane.ReplaceSelection(L"X\r\n");
    EXPECT_EQ(change.from, 1);
    EXPECT_EQ(change.removed, L"bc");
    EXPECT_EQ(std::wstring(pane.Text()), L"aX\r\ndef");
    EXPECT_EQ(pane.Caret(), 4);
    EXPECT_EQ(pane.LineText(1), L"def");
    pane.SetSelection(-1, -1);
    EXPECT_EQ(pane.Caret(), pane.Size());
    pane.SetSelection(0, -1);
    EXPECT_EQ(pane.ReplaceSelection(L"").removed, L"aX\r\ndef");
    EXPECT_EQ(pane.LineCount(), 1);
    EXPECT_EQ(pane.Size(), 0);
}

// The text grows in one block through many appends, and an edit in its middle moves the
// rest intact.
TEST(PaneLines, ALongTextKeepsEveryLineThroughGrowthAndEdits) {
    Text pane;
    std::wstring expected;
    for (int i = 0; i < 20000; ++i) {
        const std::wstring line = L"line " + std::to_wstring(i) + L"\r\n";
        pane.ReplaceSelection(line);
        expected += line;
    }
    pane.SetSelection(2, 4);
    pane.ReplaceSelection(L"middle\r\nof it");
    expected.replace(2, 2, L"middle\r\nof it");
    EXPECT_TRUE(pane.Text() == expected);  // not printed: a megabyte
    EXPECT_EQ(pane.LineText(0), L"limiddle");
    ASSERT_EQ(pane.LineCount(), 20002);
    EXPECT_EQ(pane.LineText(19999), L"line 19998");
}

// A log line of any length costs the pane at most the cap: pieces of one line without a
// line end, as the reader hands them over, make one pane line with the marker once.
TEST(PaneLines, TheLineCapBoundsAPaneLineFedInPieces) {
    LineLengthCap cap(100, messages::kLineCut);
    Text pane;
    for (int piece = 0; piece < 30; ++piece)
        pane.ReplaceSelection(cap.Admit(std::wstring(37, L'x')));
    pane.ReplaceSelection(cap.Admit(L"\r\nnext\r\n"));
    ASSERT_EQ(pane.LineCount(), 3);
    EXPECT_EQ(pane.LineText(0), std::wstring(100, L'x') + messages::kLineCut);
    EXPECT_EQ(pane.LineText(1), L"next");
}

}  // namespace
}  // namespace vexlo
