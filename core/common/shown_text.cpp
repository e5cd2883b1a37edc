#include "core/common/shown_text.h"

#include <cstdint>

namespace vexlo {
namespace {

// The range in which the Linux name decoder keeps a byte that is not UTF-8.
constexpr std::uint32_t kEscapedByteFirst = 0xDC80;
constexpr std::uint32_t kEscapedByteLast = 0xDCFF;

std::uint32_t CodePoint(wchar_t c) {
    return static_cast<std::uint32_t>(c);  // NOLINT(bugprone-signed-char-misuse)
}

// Characters a terminal acts on, that show as nothing, or that reorder the text around
// them (the bidirectional controls and the line and paragraph separators).
bool MustEscape(std::uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0xD800 && cp <= 0xDFFF) ||
           cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

std::wstring Hex(std::uint32_t value, int digits) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text(static_cast<std::size_t>(digits), L'0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 15];
    }
    return text;
}

void AppendEscape(std::wstring& out, std::uint32_t cp) {
    switch (cp) {
        case 0x07:
            out += L"\\a";
            return;
        case 0x08:
            out += L"\\b";
            return;
        case 0x09:
            out += L"\\t";
            return;
        case 0x0A:
            out += L"\\n";
            return;
        case 0x0B:
            out += L"\\v";
            return;
        case 0x0C:
            out += L"\\f";
            return;
        case 0x0D:
            out += L"\\r";
            return;
        default:
            break;
    }
    if (cp < 0x80) {
        out += L"\\x" + Hex(cp, 2);
    } else if (sizeof(wchar_t) > 2 && cp >= kEscapedByteFirst && cp <= kEscapedByteLast) {
        out += L"\\x" + Hex(cp - 0xDC00, 2);  // the byte itself
    } else {
        out += L"\\u" + Hex(cp, 4);
    }
}

}  // namespace

std::wstring DisplayName(std::wstring_view name) {
    bool plain = true;
    for (const wchar_t c : name) plain = plain && !MustEscape(CodePoint(c)) && c != L'"';
    if (plain) return std::wstring(name);
    std::wstring out = L"\"";
    for (const wchar_t c : name) {
        const std::uint32_t cp = CodePoint(c);
        if (c == L'"' || c == L'\\') {
            out += L'\\';
            out += c;
        } else if (MustEscape(cp)) {
            AppendEscape(out, cp);
        } else {
            out += c;
        }
    }
    return out + L"\"";
}

std::wstring EscapeControls(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        const std::uint32_t cp = CodePoint(c);
        if (c != L'\n' && c != L'\t' && MustEscape(cp)) {
            AppendEscape(out, cp);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace vexlo
