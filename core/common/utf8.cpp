/*
 * Converts between UTF-8 bytes and wide text, and each call chooses how bad input is handled.
 * Decoding takes one sequence at a time: ContinuationCount and ValidContinuation decide whether a
 * lead byte starts a well-formed sequence, and if not, that single byte becomes one character.
 * Encoding reads characters with NextCodePoint, which joins UTF-16 pairs where wchar_t has 16
 * bits, and writes them with AppendUtf8. NameBytes and Utf8Text are fixed policies over
 * EncodeUtf8.
 */
#include "core/common/utf8.h"

#include <cstdint>

namespace vexlo {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;
// Under Escape an undecodable byte b becomes U+DC00 + b. Only bytes 0x80..0xFF get there, since
// smaller ones always decode, so the result lies in U+DC80..U+DCFF.
constexpr std::uint32_t kEscapeBase = 0xDC00;

bool IsSurrogate(std::uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// The number of continuation bytes a lead byte asks for, 0 for a byte that cannot lead.
int ContinuationCount(unsigned char lead) {
    // C0 and C1 are left out because their two-byte forms would be overlong, and F5 and above
    // because they would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return 0;
}

// Whether `byte` may follow `lead` at position `index` (1-based) of a sequence; the
// second byte's range excludes overlong forms, values past U+10FFFF and, unless allowed,
// surrogates.
bool ValidContinuation(unsigned char lead, int index, unsigned char byte,
                       Surrogates surrogates = Surrogates::Invalid) {
    if (byte < 0x80 || byte > 0xBF) return false;
    // Only the second byte has range limits; later ones just need to be continuation bytes. For
    // example, E0 80 80 fails at index 1 because 80 is below A0.
    if (index != 1) return true;
    switch (lead) {
        case 0xE0:
            return byte >= 0xA0;
        case 0xED:
            return surrogates == Surrogates::Allowed || byte <= 0x9F;
        case 0xF0:
            return byte >= 0x90;
        case 0xF4:
            return byte <= 0x8F;
        default:
            return true;
    }
}

// Writes the shortest form: U+00E9 gives C3 A9 (0xC0 | 0xE9 >> 6, then 0x80 | 0x29).
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

char32_t NextCodePoint(std::wstring_view text, std::size_t& at) {
    // A wide character is a code point (or a UTF-16 unit), never a signed byte.
    auto cp = static_cast<char32_t>(text[at++]);  // NOLINT(bugprone-signed-char-misuse)
    if constexpr (sizeof(wchar_t) == 2) {
        cp &= 0xFFFF;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A high half at the end, or one
        // not followed by a low half, is returned alone, and `at` moves one unit.
        if (cp >= 0xD800 && cp <= 0xDBFF && at < text.size()) {
            const char32_t low = static_cast<std::uint16_t>(text[at]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++at;
            }
        }
    }
    return cp;
}

void AppendCodePoint(std::wstring& out, char32_t cp) {
    if constexpr (sizeof(wchar_t) == 2) {
        // This reverses NextCodePoint's join: U+1F600 becomes D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
            return;
        }
    }
    out.push_back(static_cast<wchar_t>(cp));
}

void DecodeUtf8(std::string_view bytes, std::wstring& out, InvalidByte invalid,
                Surrogates surrogates) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t count = bytes.size();
    out.reserve(out.size() + count);
    std::size_t i = 0;
    while (i < count) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        const int need = ContinuationCount(b);
        // The `<` requires the lead and all `need` bytes after it to lie inside the input, so a
        // sequence cut off at the end counts as invalid bytes.
        bool valid = need > 0 && i + static_cast<std::size_t>(need) < count;
        for (int k = 1; valid && k <= need; ++k) {
            valid = ValidContinuation(b, k, in[i + k], surrogates);
        }
        if (!valid) {
            switch (invalid) {
                case InvalidByte::Replace:
                    out.push_back(static_cast<wchar_t>(kReplacement));
                    break;
                case InvalidByte::Keep:
                    out.push_back(static_cast<wchar_t>(b));
                    break;
                case InvalidByte::Escape:
                    out.push_back(static_cast<wchar_t>(kEscapeBase + b));
                    break;
            }
            // Only the lead byte is consumed. The bytes after it are read again, so each stray
            // continuation byte yields its own character.
            ++i;
            continue;
        }
        // Keeps the lead's payload bits (0x1F, 0x0F or 0x07). C3 A9 gives 0x03, then (0x03 << 6) |
        // 0x29 = 0xE9.
        std::uint32_t cp = b & (0x3F >> need);
        for (int k = 1; k <= need; ++k) cp = (cp << 6) | (in[i + k] & 0x3F);
        AppendCodePoint(out, cp);
        i += static_cast<std::size_t>(need) + 1;
    }
}

std::wstring DecodeUtf8(std::string_view bytes, InvalidByte invalid, Surrogates surrogates) {
    std::wstring out;
    DecodeUtf8(bytes, out, invalid, surrogates);
    return out;
}

std::size_t UnfinishedUtf8Tail(std::string_view bytes) {
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto lead = static_cast<unsigned char>(bytes[size - back]);
        if (lead >= 0x80 && lead <= 0xBF) continue;  // a continuation byte: look further back
        const int need = ContinuationCount(lead);
        // The lead has back - 1 bytes after it and is unfinished only while that count is below
        // `need`. E2 82 at the end returns 2, while E2 82 AC returns 0. ASCII or a byte that
        // cannot lead also returns 0.
        if (need == 0 || static_cast<std::size_t>(need) < back) return 0;
        for (std::size_t k = 1; k < back; ++k) {
            // Uses the default Surrogates::Invalid, so the start of a three-byte surrogate form is
            // not counted as unfinished.
            if (!ValidContinuation(lead, static_cast<int>(k),
                                   static_cast<unsigned char>(bytes[size - back + k]))) {
                return 0;
            }
        }
        return back;
    }
    return 0;
}

std::optional<std::string> EncodeUtf8(std::wstring_view text, Unencodable unencodable) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = NextCodePoint(text, i);
        if (IsSurrogate(cp) || cp > 0x10FFFF) {
            switch (unencodable) {
                case Unencodable::Replace:
                    cp = kReplacement;
                    break;
                case Unencodable::Refuse:
                    return std::nullopt;
                case Unencodable::Keep:
                    if (!IsSurrogate(cp)) cp = kReplacement;
                    break;
                case Unencodable::Unescape:
                    // Only U+DC80..U+DCFF, the range Escape produces, becomes a raw byte again.
                    // Any other surrogate or out-of-range value refuses the whole text.
                    if (cp < kEscapeBase + 0x80 || cp > kEscapeBase + 0xFF) return std::nullopt;
                    out.push_back(static_cast<char>(cp - kEscapeBase));
                    continue;
            }
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string NameBytes(std::wstring_view name) {
    if constexpr (sizeof(wchar_t) > 2) {
        // Where wchar_t has 32 bits, escaped characters turn back into the name's own bytes; a
        // name Unescape refuses falls back to Keep. Keep and Replace never return empty, so this
        // dereference and Utf8Text's always have a value.
        if (auto bytes = EncodeUtf8(name, Unencodable::Unescape)) return *bytes;
    }
    return *EncodeUtf8(name, Unencodable::Keep);
}

std::string Utf8Text(std::wstring_view text) { return *EncodeUtf8(text, Unencodable::Replace); }

}  // namespace vexlo
