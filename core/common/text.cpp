#include "core/common/text.h"

#include <algorithm>
#include <limits>

namespace vexlo {

std::wstring Mid(std::wstring_view text, std::size_t start, std::size_t count) {
    if (start >= text.size()) return {};
    return std::wstring(text.substr(start, count));
}

std::wstring Right(std::wstring_view text, std::size_t count) {
    if (text.size() <= count) return std::wstring(text);
    return std::wstring(text.substr(text.size() - count));
}

std::int32_t ReadLong(std::wstring_view text) {
    std::size_t i = 0;
    auto isBlank = [](wchar_t c) {
        return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
    };
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long value = 0;
    constexpr long long kLimit = std::numeric_limits<std::int32_t>::max();
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = std::min(value * 10 + (text[i] - L'0'), kLimit + 1);
    }
    if (negative) value = -value;
    value = std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(), kLimit);
    return static_cast<std::int32_t>(value);
}

std::wstring UpperAscii(std::wstring text) {
    for (auto& c : text) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return text;
}

bool HasTsExtension(std::wstring_view path) { return UpperAscii(Right(path, 3)) == L".TS"; }

}  // namespace vexlo
