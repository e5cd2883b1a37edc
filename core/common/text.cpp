#include "core/common/text.h"

namespace vexlo {

std::wstring Mid(std::wstring_view text, std::size_t start, std::size_t count) {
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

bool HasTsExtension(std::wstring_view path) { return UpperAscii(Right(path, 3)) == L".TS"; }

}  // namespace vexlo
