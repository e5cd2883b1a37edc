// The one UTF-8 coder, under each policy its callers use: the log (every byte kept), Linux
// names (every byte back as itself), Windows' names (WTF-8) and JSON (valid UTF-8 only).
#include "core/common/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace vexlo {
namespace {

// One decode: `bytes` read under the policy for invalid bytes and the policy for encoded
// surrogates must give exactly `text`.
struct DecodeCase {
    const char* name;
    std::string bytes;
    InvalidByte invalid;
    Surrogates surrogates;
    std::wstring text;
};

class DecodeCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeCases, GivesTheCharactersThePolicyAsksFor) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(DecodeUtf8(c.bytes, c.invalid, c.surrogates), c.text);
}

// One unpaired high surrogate unit, which no policy that refuses surrogates can encode.
const std::wstring kSurrogate(1, static_cast<wchar_t>(0xD800));

// Under Keep, each byte of an invalid sequence becomes the character with the same value, as in C0
// 80 giving U+00C0 U+0080; under Escape, the byte FF becomes unit 0xDCFF; ED A0 80 yields U+D800
// only when surrogates are Allowed.
INSTANTIATE_TEST_SUITE_P(
    Utf8, DecodeCases,
    ::testing::Values(
        DecodeCase{"Valid", "\xC3\xA9t\xE2\x82\xAC", InvalidByte::Replace, Surrogates::Invalid,
                   L"\u00E9t\u20AC"},
        DecodeCase{"StrayByteReplaced", "a\xFF", InvalidByte::Replace, Surrogates::Invalid,
                   L"a\uFFFD"},
        DecodeCase{"StrayByteKept", "a\xFF", InvalidByte::Keep, Surrogates::Invalid, L"a\u00FF"},
        DecodeCase{"StrayByteEscaped", "a\xFF", InvalidByte::Escape, Surrogates::Invalid,
                   std::wstring(L"a") + static_cast<wchar_t>(0xDCFF)},
        DecodeCase{"OverlongIsInvalid", "\xC0\x80", InvalidByte::Keep, Surrogates::Invalid,
                   L"\u00C0\u0080"},
        DecodeCase{"TruncatedIsInvalid", "\xE2\x82", InvalidByte::Keep, Surrogates::Invalid,
                   L"\u00E2\u0082"},
        DecodeCase{"PastTheLastCodePoint", "\xF4\x90\x80\x80", InvalidByte::Keep,
                   Surrogates::Invalid, L"\u00F4\u0090\u0080\u0080"},
        DecodeCase{"EncodedSurrogateInvalid", "\xED\xA0\x80", InvalidByte::Keep,
                   Surrogates::Invalid, L"\u00ED\u00A0\u0080"},
        DecodeCase{"EncodedSurrogateInWtf8", "\xED\xA0\x80", InvalidByte::Keep, Surrogates::Allowed,
                   kSurrogate}),
    [](const ::testing::TestParamInfo<DecodeCase>& param) {
        // Uses the case's own name as the gtest parameter name.
        return std::string(param.param.name);
    });

// Every byte value, stray or valid, is placed between "x" and a valid é and must survive decoding
// with Escape and encoding with Unescape byte for byte.
TEST(Utf8, AnEscapedByteEncodesBackToItselfAndNoOtherSurrogateDoes) {
    for (int b = 0; b < 256; ++b) {
        const std::string bytes = std::string("x") + static_cast<char>(b) + "\xC3\xA9";
        EXPECT_EQ(EncodeUtf8(DecodeUtf8(bytes, InvalidByte::Escape), Unencodable::Unescape), bytes)
            << b;
    }
    // A surrogate that does not stand for an escaped byte has no bytes to return, so both policies
    // give no value.
    EXPECT_FALSE(EncodeUtf8(kSurrogate, Unencodable::Unescape).has_value());
    EXPECT_FALSE(EncodeUtf8(kSurrogate, Unencodable::Refuse).has_value());
}

TEST(Utf8, AnUnencodableCharacterIsReplacedOrKeptAsThePolicyAsks) {
    // Replace writes EF BF BD, the UTF-8 form of U+FFFD, in place of the surrogate.
    EXPECT_EQ(EncodeUtf8(L"a" + kSurrogate, Unencodable::Replace), "a\xEF\xBF\xBD");
    // Keep writes the surrogate's three-byte WTF-8 form, the same bytes that the Allowed decode
    // case reads back.
    EXPECT_EQ(EncodeUtf8(L"a" + kSurrogate, Unencodable::Keep), "a\xED\xA0\x80");
    // Refuse still succeeds when every character is encodable, covering two-, three- and four-byte
    // forms.
    EXPECT_EQ(EncodeUtf8(L"\u00E9\u20AC\U0001F600", Unencodable::Refuse),
              "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

// Counts the trailing bytes that begin a sequence which is not yet complete, so a caller can hold
// them back until more bytes arrive.
TEST(Utf8, AnUnfinishedSequenceAtTheEndIsHeldBack) {
    EXPECT_EQ(UnfinishedUtf8Tail("ab\xE2\x82"), 2u);
    EXPECT_EQ(UnfinishedUtf8Tail("ab\xF0"), 1u);
    EXPECT_EQ(UnfinishedUtf8Tail("ab\xE2\x82\xAC"), 0u);
    // FF can never start a sequence, so nothing is held back for it.
    EXPECT_EQ(UnfinishedUtf8Tail("ab\xFF"), 0u);
}

// A character past U+FFFF is one wchar_t or a UTF-16 pair, depending on wchar_t's width;
// either way it is written and read back as one character.
TEST(Utf8, ACodePointIsWrittenAndReadBackAsOneCharacter) {
    // Covers one- and two-byte characters, U+FFFD, and the first and last code points past U+FFFF.
    for (const char32_t cp :
         {U'a', U'\u00E9', U'\uFFFD', U'\U00010000', U'\U0001F600', U'\U0010FFFF'}) {
        std::wstring text;
        AppendCodePoint(text, cp);
        text += L'z';
        std::size_t at = 0;
        EXPECT_EQ(NextCodePoint(text, at), cp);
        // Whether the character took one unit or two, `at` must land on the trailing 'z'.
        EXPECT_EQ(at, text.size() - 1);
        EXPECT_EQ(NextCodePoint(text, at), U'z');
    }
}

// Half a pair, wherever it stands, is read as itself and takes its partner from no one.
TEST(Utf8, HalfAPairIsReadAsItself) {
    const auto unit = [](unsigned value) { return std::wstring(1, static_cast<wchar_t>(value)); };
    // A lone high surrogate, a high surrogate before a non-surrogate, a low surrogate before a
    // high one, and two high surrogates in a row.
    for (const std::wstring& text : {unit(0xD800), unit(0xD800) + L"a", unit(0xDC00) + unit(0xD800),
                                     unit(0xDBFF) + unit(0xDBFF)}) {
        std::size_t at = 0;
        // The first unit is returned as its own value and `at` advances by exactly one.
        EXPECT_EQ(NextCodePoint(text, at), static_cast<char32_t>(static_cast<unsigned>(text[0])));
        EXPECT_EQ(at, 1U);
    }
}

}  // namespace
}  // namespace vexlo
