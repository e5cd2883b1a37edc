#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/run_lock.h"
#include "platform/win32/win32_text.h"

namespace vexlo {
namespace {

// Windows' locks: lock files that no other opener may share, gone when their last handle
// closes. The converter inherits a copy of the handle.
class Win32RunLock : public RunLock {
public:
    explicit Win32RunLock(HANDLE h) : h_(h) {}
    ~Win32RunLock() override { CloseHandle(h_); }
    Win32RunLock(const Win32RunLock&) = delete;
    Win32RunLock& operator=(const Win32RunLock&) = delete;
    std::intptr_t Handle() const override { return reinterpret_cast<std::intptr_t>(h_); }

private:
    HANDLE h_;
};

// FNV-1a over the name's UTF-16 units: a name of any length as a short file name.
std::uint64_t HashOf(const std::wstring& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t c : text) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::wstring Hex(std::uint64_t value) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    do {
        text.insert(text.begin(), kDigits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return text;
}

}  // namespace

// A hidden lock file in the directory itself, that no other opener may share.
LockResult LockDirectory(const std::wstring& directory) {
    const DWORD attributes = GetFileAttributesW(directory.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return {LockResult::Status::NoDirectory, nullptr, {}};
    }
    const std::wstring name = directory + L"\\.vexlo.lock";
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) return {LockResult::Status::Busy, nullptr, {}};
        return {LockResult::Status::Failed, nullptr, win32::ErrorText(error)};
    }
    return {LockResult::Status::Locked, std::make_unique<Win32RunLock>(h), {}};
}

// The destination is known by its directory's identity and its name as the file system
// compares names (in capitals), so that every spelling of one file meets one lock. The
// lock file is in the user's own temporary directory, and goes when the program closes it.
LockResult LockDestinationFile(const std::wstring& destination) {
    const std::size_t slash = destination.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {LockResult::Status::NoDirectory, nullptr, {}};
    std::wstring directory = destination.substr(0, slash);
    if (directory.size() == 2 && directory[1] == L':') directory += L'\\';
    const HANDLE opened = CreateFileW(directory.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return {LockResult::Status::NoDirectory, nullptr, {}};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(opened, &info) != 0;
    CloseHandle(opened);
    if (!known || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return {LockResult::Status::NoDirectory, nullptr, {}};
    }

    std::wstring name = destination.substr(slash + 1);
    if (!name.empty()) {
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(),
                      static_cast<int>(name.size()), name.data(), static_cast<int>(name.size()),
                      nullptr, nullptr, 0);
    }
    wchar_t temporary[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temporary);
    if (n == 0 || n > MAX_PATH)
        return {LockResult::Status::Failed, nullptr, win32::ErrorText(GetLastError())};
    const std::wstring locks = std::wstring(temporary, n) + L"Vexlo-locks";
    if (!CreateDirectoryW(locks.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return {LockResult::Status::Failed, nullptr, win32::ErrorText(GetLastError())};
    }
    const std::wstring file =
        locks + L"\\" + Hex(info.dwVolumeSerialNumber) + L"-" +
        Hex((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow) + L"-" +
        Hex(HashOf(name)) + L".lock";
    // A lock file being deleted as its holder closes it refuses openers for a moment.
    for (int attempt = 0;; ++attempt) {
        const HANDLE h =
            CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            return {LockResult::Status::Locked, std::make_unique<Win32RunLock>(h), {}};
        }
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) return {LockResult::Status::Busy, nullptr, {}};
        if (error != ERROR_ACCESS_DENIED || attempt == 20) {
            return {LockResult::Status::Failed, nullptr, win32::ErrorText(error)};
        }
        Sleep(5);
    }
}

}  // namespace vexlo
