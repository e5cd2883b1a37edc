#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/terminal.h"
#include "platform/win32/win32_text.h"

namespace vexlo {
namespace {

std::atomic<bool> g_interrupted{false};
HANDLE g_handled = nullptr;  // set once the program has stopped its work
HANDLE g_woken = nullptr;    // set at the first request, for a wait to wake on
std::mutex g_outputMutex;
DWORD g_outputError = 0;

HANDLE HandleOf(std::FILE* stream) {
    if (stream == stdout) return GetStdHandle(STD_OUTPUT_HANDLE);
    if (stream == stderr) return GetStdHandle(STD_ERROR_HANDLE);
    return nullptr;
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Runs on a thread of its own. Ctrl-C and Ctrl-Break only ask; a closing console or
// session ends the process as soon as this returns, so it waits for the clean-up first.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    g_interrupted = true;
    if (g_woken) SetEvent(g_woken);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        if (g_handled) WaitForSingleObject(g_handled, 4500);
    }
    return TRUE;
}

}  // namespace

bool IsInteractive(std::FILE* stream) { return IsConsole(HandleOf(stream)); }

void WriteText(std::FILE* stream, std::wstring_view text) {
    std::fflush(stream);
    const HANDLE handle = HandleOf(stream);
    if (IsConsole(handle)) {
        while (!text.empty()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 8192));
            if (!WriteConsoleW(handle, text.data(), chunk, &written, nullptr) || written == 0) {
                break;
            }
            text.remove_prefix(written);
        }
        return;
    }
    WriteBytes(stream, win32::ToUtf8(text));
}

void WriteBytes(std::FILE* stream, std::string_view bytes) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    if (std::fflush(stream) == 0 && written) return;
    // The C library's words for it are not the system's: the handle's last error is.
    const DWORD error = GetLastError();
    std::clearerr(stream);
    if (stream != stdout || error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA) return;
    const std::lock_guard lock(g_outputMutex);
    if (g_outputError == 0) g_outputError = error != 0 ? error : ERROR_WRITE_FAULT;
}

std::wstring StandardOutputError() {
    const std::lock_guard lock(g_outputMutex);
    return g_outputError == 0 ? std::wstring() : win32::ErrorText(g_outputError);
}

std::wstring ArgumentText(std::string_view argument) { return win32::FromWtf8(argument); }

std::string ArgumentBytes(std::wstring_view argument) { return win32::ToWtf8(argument); }

void CatchInterrupts() {
    if (!g_handled) g_handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_woken) g_woken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool Interrupted() { return g_interrupted; }

int InterruptDescriptor() { return -1; }

void* InterruptEvent() { return g_woken; }

void InterruptHandled() {
    if (g_handled) SetEvent(g_handled);
}

bool EnableCursorMoves(std::FILE* stream) {
    const HANDLE handle = HandleOf(stream);
    DWORD mode = 0;
    if (!IsConsole(handle) || !GetConsoleMode(handle, &mode)) return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
           SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

int TerminalColumns(std::FILE* stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE handle = HandleOf(stream);
    if (!IsConsole(handle) || !GetConsoleScreenBufferInfo(handle, &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace vexlo
