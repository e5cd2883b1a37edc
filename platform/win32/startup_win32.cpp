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

// A Windows session always has a desktop to open a window on.
bool HasDisplay() { return true; }

}  // namespace vexlo
