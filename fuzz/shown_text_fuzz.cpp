// Names and converter text shown to a person, over any bytes a Linux name may hold: nothing
// that acts on a terminal is left, a shown name is one line, and a quoted name reads back
// as the very name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/common/shown_text.h"
#include "core/common/utf8.h"

namespace {

bool Acts(wchar_t c, bool lineBreaksAllowed) {
    const auto cp = static_cast<std::uint32_t>(c);  // NOLINT(bugprone-signed-char-misuse)
    if (lineBreaksAllowed && (c == L'\n' || c == L'\t')) return false;
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0xD800 && cp <= 0xDFFF) ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    std::abort();
}

// Reads a quoted name back, as a person (or a script) would undo the escapes.
std::wstring Unquote(const std::wstring& shown) {
    if (shown.size() < 2 || shown.front() != L'"' || shown.back() != L'"') std::abort();
    std::wstring name;
    for (std::size_t i = 1; i + 1 < shown.size(); ++i) {
        if (shown[i] != L'\\') {
            name += shown[i];
            continue;
        }
        const wchar_t kind = shown.at(++i);
        const std::wstring simple = L"abtnvfr";
        const std::wstring values = L"\a\b\t\n\v\f\r";
        if (const auto at = simple.find(kind); at != std::wstring::npos) {
            name += values[at];
        } else if (kind == L'"' || kind == L'\\') {
            name += kind;
        } else if (kind == L'x' || kind == L'u') {
            const int digits = kind == L'x' ? 2 : 4;
            std::uint32_t value = 0;
            for (int d = 0; d < digits; ++d) value = value * 16 + HexValue(shown.at(++i));
            // \x80 and above is a byte of a name that is not UTF-8.
            if (kind == L'x' && value >= 0x80) value += 0xDC00;
            name += static_cast<wchar_t>(value);
        } else {
            std::abort();
        }
    }
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring name =
        vexlo::DecodeUtf8({reinterpret_cast<const char*>(data), size}, vexlo::InvalidByte::Escape);
    const std::wstring shown = vexlo::DisplayName(name);
    for (const wchar_t c : shown) {
        if (Acts(c, false)) std::abort();
    }
    if (shown != name && Unquote(shown) != name) std::abort();

    for (const wchar_t c : vexlo::EscapeControls(name)) {
        if (Acts(c, true)) std::abort();
    }
    return 0;
}
