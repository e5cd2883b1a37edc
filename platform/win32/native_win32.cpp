#include <windows.h>

#include <string>

#include "platform/native.h"
#include "platform/startup.h"
#include "platform/win32/win32_text.h"

namespace vexlo {
namespace win32 {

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

}  // namespace win32

namespace {

// The converter script is written in the thread's ANSI code page, but the console that
// runs it reads it in the OEM code page. A name is passed faithfully only when it means
// the same in both; a character either lacks would name another file.
class Win32Codec : public TextCodec {
public:
    std::optional<std::string> ToEightBit(std::wstring_view text) const override {
        if (text.empty()) return std::string();
        const auto bytes = Encode(CP_THREAD_ACP, text);
        if (!bytes) return std::nullopt;
        if (Decode(GetOEMCP(), *bytes) != text) return std::nullopt;
        return bytes;
    }

    std::wstring FromEightBit(std::string_view bytes) const override {
        return Decode(CP_THREAD_ACP, bytes);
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

}  // namespace vexlo
