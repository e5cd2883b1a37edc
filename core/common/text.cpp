/*
 * Small wide-string helpers: substrings that stay in bounds, ASCII upper-casing, a .ts test that
 * ignores case, and ShellWords, which keeps what follows a converter line's "NAME: NUMBER: "
 * prefix.
 */
#include "core/common/text.h"

namespace vexlo {

std::wstring Mid(std::wstring_view text, std::size_t start, std::size_t count) {
    // A start past the end gives an empty string instead of letting substr throw.
    if (start >= text.size()) return {};
    return std::wstring(text.substr(start, count));
}

std::wstring Right(std::wstring_view text, std::size_t count) {
    if (text.size() <= count) return std::wstring(text);
    return std::wstring(text.substr(text.size() - count));
}

std::wstring UpperAscii(std::wstring text) {
    for (auto& c : text) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return text;
}

// "clip.Ts" gives ".Ts", then ".TS", so the test is true. A two-character "ts" comes back whole as
// "TS", so the test is false.
bool HasTsExtension(std::wstring_view path) { return UpperAscii(Right(path, 3)) == L".TS"; }

std::wstring ShellWords(std::wstring_view line) {
    const auto isNumber = [](std::wstring_view digits) {
        return !digits.empty() &&
               digits.find_first_not_of(L"0123456789") == std::wstring_view::npos;
    };
    // For "sh: 1: ffmpeg: not found" the name is "sh", the number is "1", and the result is
    // "ffmpeg: not found".
    const auto colon = line.find(L": ");
    if (colon == std::wstring_view::npos) return {};
    // ffmpeg's lines about the user's files name them as the script gave them, "file:NAME".
    const std::wstring_view name = line.substr(0, colon);
    // A name with a space, or one with the "file:" prefix of the run's own files, is no shell
    // line, so the result is empty.
    if (name.empty() || name.find(L' ') != std::wstring_view::npos || name.starts_with(L"file:")) {
        return {};
    }
    const auto number = colon + 2;
    const auto after = line.find(L": ", number);
    if (after == std::wstring_view::npos || !isNumber(line.substr(number, after - number))) {
        return {};
    }
    return std::wstring(line.substr(after + 2));
}

}  // namespace vexlo
