// The one UTF-8 encoder and decoder. What is done with text UTF-8 cannot hold depends on
// where it goes: a log keeps every byte, a file name must come back as the same bytes, a
// JSON reader needs valid UTF-8. So the policy is the caller's, a parameter.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vexlo {

// A wide text's characters: one wchar_t each where wchar_t has 32 bits, a UTF-16 pair or
// a single unit where it has 16. Half a pair stands for itself.
// The character at `at`, `at` moved past it.
char32_t NextCodePoint(std::wstring_view text, std::size_t& at);
// Appends `cp` (at most U+10FFFF) to `out`.
void AppendCodePoint(std::wstring& out, char32_t cp);

// What the decoder makes of a byte that is not part of a valid UTF-8 sequence (overlong
// forms, surrogates and values past U+10FFFF included).
enum class InvalidByte {
    Replace,  // U+FFFD
    Keep,     // the character of the same value, so that nothing of a log is lost
    Escape,   // U+DC80..U+DCFF, which EncodeUtf8's Unescape turns back into the same byte
};

// Whether the three-byte forms of U+D800..U+DFFF are read (WTF-8, which carries the lone
// surrogates Windows' names may hold) or are invalid bytes.
enum class Surrogates { Invalid, Allowed };

// Appends the characters of `bytes` to `out` (as UTF-16 pairs where wchar_t has 16 bits).
void DecodeUtf8(std::string_view bytes, std::wstring& out, InvalidByte invalid,
                Surrogates surrogates = Surrogates::Invalid);
std::wstring DecodeUtf8(std::string_view bytes, InvalidByte invalid,
                        Surrogates surrogates = Surrogates::Invalid);

// How many bytes at the end of `bytes` are the valid start of an unfinished UTF-8 sequence.
std::size_t UnfinishedUtf8Tail(std::string_view bytes);

// What the encoder makes of a character UTF-8 cannot hold: a surrogate that is not half of
// a pair (pairs exist only where wchar_t has 16 bits) or a value past U+10FFFF.
enum class Unencodable {
    Replace,   // U+FFFD
    Refuse,    // no text at all
    Keep,      // a lone surrogate as its three bytes (WTF-8); a value past U+10FFFF replaced
    Unescape,  // U+DC80..U+DCFF as the byte InvalidByte::Escape made of it; others refused
};

// Empty only for Refuse and Unescape, when the text holds such a character.
std::optional<std::string> EncodeUtf8(std::wstring_view text, Unencodable unencodable);
// UTF-8 that always exists: what it cannot hold replaced (Unencodable::Replace).
std::string Utf8Text(std::wstring_view text);

// A file name as the bytes the system holds: on Linux the name's own bytes (those that are
// not UTF-8 kept as InvalidByte::Escape keeps them); on Windows, whose names are UTF-16,
// WTF-8, which also holds half a surrogate pair.
std::string NameBytes(std::wstring_view name);

}  // namespace vexlo
