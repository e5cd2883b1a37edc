// The one UTF-8 coder, under each policy its callers use: the log (every byte kept), Linux
// names (every byte back as itself), Windows' names (WTF-8) and JSON (valid UTF-8 only).
#include "core/common/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace vexlo {
namespace {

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

const std::wstring kSurrogate(1, static_cast<wchar_t>(0xD800));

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
        return std::string(param.param.name);
    });

TEST(Utf8, AnEscapedByteEncodesBackToItselfAndNoOtherSurrogateDoes) {
    for (int b = 0; b < 256; ++b) {
        const std::string bytes = std::string("x") + static_cast<char>(b) + "\xC3\xA9";
        EXPECT_EQ(EncodeUtf8(DecodeUtf8(bytes, InvalidByte::Escape), Unencodable::Unescape), bytes)
            << b;
    }
    EXPECT_FALSE(EncodeUtf8(kSurrogate, Unencodable::Unescape).has_value());
    EXPECT_FALSE(EncodeUtf8(kSurrogate, Unencodable::Refuse).has_value());
}

TEST(Utf8, AnUnencodableCharacterIsReplacedOrKeptAsThePolicyAsks) {
    EXPECT_EQ(EncodeUtf8(L"a" + kSurrogate, Unencodable::Replace), "a\xEF\xBF\xBD");
    EXPECT_EQ(EncodeUtf8(L"a" + kSurrogate, Unencodable::Keep), "a\xED\xA0\x80");
    EXPECT_EQ(EncodeUtf8(L"\u00E9\u20AC\U0001F600", Unencodable::Refuse),
              "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf8, AnUnfinishedSequenceAtTheEndIsHeldBack) {
    EXPECT_EQ(UnfinishedUtf8Tail("ab\xE2\x82"), 2u);
    EXPECT_EQ(UnfinishedUtf8Tail("ab\xF0"), 1u);
    EXPECT_EQ(UnfinishedUtf8Tail("ab\xE2\x82\xAC"), 0u);
    EXPECT_EQ(UnfinishedUtf8Tail("ab\xFF"), 0u);
}

}  // namespace
}  // namespace vexlo
