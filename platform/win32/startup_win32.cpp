#include <windows.h>

#include <string>

#include "platform/startup.h"

namespace vexlo {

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

// A Windows session always has a desktop to open a window on.
bool HasDisplay() { return true; }

}  // namespace vexlo
