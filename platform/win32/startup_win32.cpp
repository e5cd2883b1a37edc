#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/startup.h"

namespace vexlo {

bool OpenClosedStandardStreams() {
    struct Stream {
        DWORD id;
        std::FILE* file;
        DWORD access;
        const char* mode;
    };
    bool ok = true;
    for (const Stream& s : {Stream{STD_INPUT_HANDLE, stdin, GENERIC_READ, "r"},
                            Stream{STD_OUTPUT_HANDLE, stdout, GENERIC_WRITE, "w"},
                            Stream{STD_ERROR_HANDLE, stderr, GENERIC_WRITE, "w"}}) {
        const HANDLE h = GetStdHandle(s.id);
        if (h != nullptr && h != INVALID_HANDLE_VALUE) continue;
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        const HANDLE null = CreateFileW(L"NUL", s.access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inheritable, OPEN_EXISTING, 0, nullptr);
        if (null == INVALID_HANDLE_VALUE || !SetStdHandle(s.id, null)) {
            ok = false;
            continue;
        }
        // The C run-time's stream has no descriptor without a standard handle: it gets one.
        if (_fileno(s.file) < 0 && !std::freopen("NUL", s.mode, s.file)) ok = false;
    }
    return ok;
}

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
