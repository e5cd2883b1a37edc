#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/native.h"
#include "platform/startup.h"
#include "platform/win32/win32_text.h"

namespace vexlo {
namespace win32 {
namespace {

bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

std::wstring ErrorText(unsigned long error) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n ? std::wstring(buffer, n) : L"error " + std::to_wstring(error);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.')) {
        text.pop_back();
    }
    return text;
}

std::string ToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), n, nullptr, nullptr);
    return out;
}

std::string ToWtf8(std::wstring_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = static_cast<std::uint16_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const std::uint32_t low = static_cast<std::uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A byte that starts no valid sequence stands for itself, as in the code page Latin-1.
std::wstring FromWtf8(std::string_view bytes) {
    std::wstring out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const std::size_t n = b < 0x80         ? 1
                              : (b >> 5) == 6  ? 2
                              : (b >> 4) == 14 ? 3
                              : (b >> 3) == 30 ? 4
                                               : 0;
        std::uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        bool valid = n > 0 && i + n <= bytes.size();
        for (std::size_t k = 1; valid && k < n; ++k) {
            const auto t = static_cast<unsigned char>(bytes[i + k]);
            valid = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        if (!valid || c > 0x10FFFF) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
        i += n;
    }
    return out;
}

unsigned ScriptCodePage() {
    static const unsigned codePage = UnderWine() ? GetOEMCP() : GetACP();
    return codePage;
}

}  // namespace win32

namespace {

// The converter script is written in the code page its interpreter reads it in. A name is
// passed only when that code page holds it exactly: a substitute character would name
// another file.
class Win32Codec : public TextCodec {
public:
    std::optional<std::string> ToEightBit(std::wstring_view text) const override {
        if (text.empty()) return std::string();
        const UINT codePage = win32::ScriptCodePage();
        const auto bytes = Encode(codePage, text);
        if (!bytes || Decode(codePage, *bytes) != text) return std::nullopt;
        return bytes;
    }

    std::wstring FromEightBit(std::string_view bytes) const override {
        return Decode(win32::ScriptCodePage(), bytes);
    }

private:
    static std::optional<std::string> Encode(UINT codePage, std::wstring_view text) {
        const int length = static_cast<int>(text.size());
        BOOL usedDefault = FALSE;
        int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0,
                                    nullptr, &usedDefault);
        DWORD flags = WC_NO_BEST_FIT_CHARS;
        BOOL* used = &usedDefault;
        if (n == 0 && GetLastError() == ERROR_INVALID_PARAMETER) {
            // A UTF-8 code page takes neither flag nor default character.
            flags = WC_ERR_INVALID_CHARS;
            used = nullptr;
            n = WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr,
                                    nullptr);
        }
        if (n == 0 || usedDefault) return std::nullopt;
        std::string out(static_cast<std::size_t>(n), '\0');
        WideCharToMultiByte(codePage, flags, text.data(), length, out.data(), n, nullptr, used);
        if (usedDefault) return std::nullopt;
        return out;
    }

    static std::wstring Decode(UINT codePage, std::string_view bytes) {
        if (bytes.empty()) return {};
        const int length = static_cast<int>(bytes.size());
        const int n = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
        std::wstring out(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(codePage, 0, bytes.data(), length, out.data(), n);
        return out;
    }
};

}  // namespace

TextCodec& NativeCodec() {
    static Win32Codec codec;
    return codec;
}

HostStyle NativeHostStyle() { return kWindowsStyle; }

std::wstring CurrentDirectory() {
    std::wstring buffer(256, L'\0');
    for (;;) {
        const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0) return L".";
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(n);  // n counts the terminator when the buffer was too small
    }
}

std::wstring ProgramDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);  // cut short: try again with more room
    }
    const std::size_t slash = buffer.rfind(L'\\');
    if (slash == std::wstring::npos) return {};
    return buffer.substr(0, slash);
}

}  // namespace vexlo
