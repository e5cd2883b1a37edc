#include "core/common/shown_text.h"

#include <cstdint>

#include "core/common/utf8.h"

namespace vexlo {
namespace {

// The range in which the Linux name decoder keeps a byte that is not UTF-8.
constexpr std::uint32_t kEscapedByteFirst = 0xDC80;
constexpr std::uint32_t kEscapedByteLast = 0xDCFF;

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
    for (std::size_t at = 0; plain && at < name.size();) {
        const char32_t cp = NextCodePoint(name, at);
        plain = !MustEscape(cp) && cp != U'"';
    }
    if (plain) return std::wstring(name);
    std::wstring out = L"\"";
    // By characters, not by units: where wchar_t has 16 bits a character past U+FFFF is a
    // pair of units, shown as itself; only half a pair is escaped.
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t begin = at;
        const char32_t cp = NextCodePoint(name, at);
        if (cp == U'"' || cp == U'\\') {
            out += L'\\';
            out += name[begin];
        } else if (MustEscape(cp)) {
            AppendEscape(out, cp);
        } else {
            out += name.substr(begin, at - begin);
        }
    }
    return out + L"\"";
}

std::wstring EscapeControls(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t begin = at;
        const char32_t cp = NextCodePoint(text, at);
        if (cp != U'\n' && cp != U'\t' && MustEscape(cp)) {
            AppendEscape(out, cp);
        } else {
            out += text.substr(begin, at - begin);
        }
    }
    return out;
}

}  // namespace vexlo
