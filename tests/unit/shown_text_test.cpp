// Names and converter text shown to a person: nothing in them may act on a terminal, start
// a line of its own, or make two names look alike.
#include "core/common/shown_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/named_case.h"

namespace vexlo {
namespace {

struct ShownCase {
    const char* name;
    std::wstring file;
    std::wstring shown;
};
VEXLO_PRINT_CASE_AS_NAME(ShownCase)

class DisplayNames : public ::testing::TestWithParam<ShownCase> {};

TEST_P(DisplayNames, ShowEachNameOnOneLineWithNothingThatActs) {
    EXPECT_EQ(DisplayName(GetParam().file), GetParam().shown);
}

// The byte 0xff of a Linux name that is not UTF-8, as the name decoder keeps it.
const std::wstring kByteFf(1, static_cast<wchar_t>(sizeof(wchar_t) > 2 ? 0xDCFF : 0xD800));

INSTANTIATE_TEST_SUITE_P(
    Names, DisplayNames,
    ::testing::Values(
        ShownCase{"Plain", L"clips/Vid\u00e9os/\u00e9t\u00e9 2024.mp4",
                  L"clips/Vid\u00e9os/\u00e9t\u00e9 2024.mp4"},
        ShownCase{"WindowsPath", L"D:\\Videos\\clip.ts", L"D:\\Videos\\clip.ts"},
        ShownCase{"TitleAndClear", L"a\x1b]0;pwned\x07\x1b[2J.mp4",
                  L"\"a\\x1b]0;pwned\\a\\x1b[2J.mp4\""},
        ShownCase{"EightBitCsi",
                  L"a\x9b"
                  L"31m.mp4",
                  L"\"a\\u009b31m.mp4\""},
        ShownCase{"LineBreaks", L"x\n[evil.mp4] Conversion OK\ry.mp4",
                  L"\"x\\n[evil.mp4] Conversion OK\\ry.mp4\""},
        ShownCase{"QuoteAndBackslashOnlyEscapedWhenQuoted", L"say \"hi\\\".mp4",
                  L"\"say \\\"hi\\\\\\\".mp4\""},
        ShownCase{"RightToLeftOverride", L"clip\u202egnp.mp4", L"\"clip\\u202egnp.mp4\""},
        ShownCase{"Delete", L"a\x7f.mp4", L"\"a\\x7f.mp4\""},
        // Past U+FFFF a character is two units where wchar_t has 16 bits: it
        // shows as itself, and only half a pair is escaped.
        ShownCase{"PastTheBasicPlane", L"clip \U0001F3AC.mp4", L"clip \U0001F3AC.mp4"},
        ShownCase{"HalfAPair", L"a\xD83C.mp4", L"\"a\\ud83c.mp4\""}));

TEST(DisplayName, AByteThatIsNotTextShowsAsThatByte) {
    if (sizeof(wchar_t) == 2) GTEST_SKIP() << "Windows names hold no bytes that are not text";
    EXPECT_EQ(DisplayName(L"a" + kByteFf + L".mp4"), L"\"a\\xff.mp4\"");
}

// A name that looks like another name's shown form is quoted itself: no two names show alike.
TEST(DisplayName, TwoNamesNeverShowAlike) {
    const std::set<std::wstring> names = {L"a\nb",  L"\"a\\nb\"", L"a\\nb",       L"a\\x1b",
                                          L"a\x1b", L"\"a\x1b\"", L"a" + kByteFf, L"a\\xff"};
    std::set<std::wstring> shown;
    for (const auto& name : names) shown.insert(DisplayName(name));
    EXPECT_EQ(shown.size(), names.size());
}

TEST(EscapeControls, KeepsLineFeedsAndTabsAndEscapesWhatActs) {
    EXPECT_EQ(EscapeControls(L"Input #0, from 'a\x1b[2J.mp4':\n\tDuration: 1\r"),
              L"Input #0, from 'a\\x1b[2J.mp4':\n\tDuration: 1\\r");
    EXPECT_EQ(EscapeControls(L"plain \u00e9 text \U0001F3AC"), L"plain \u00e9 text \U0001F3AC");
}

}  // namespace
}  // namespace vexlo
