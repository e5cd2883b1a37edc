#include <windows.h>

#include <cstdint>
#include <cwctype>
#include <memory>
#include <string>

#include "platform/destination_lock.h"
#include "platform/run_lock.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_owner.h"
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

constexpr wchar_t kHexDigits[] = L"0123456789abcdef";

std::wstring Hex(std::uint64_t value) {
    std::wstring text;
    do {
        text.insert(text.begin(), kHexDigits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return text;
}

// A file's identity as text: the volume's serial number and the file's id on it, the
// same under every name of the file (a hard link, another case, a short name, a path
// through a junction or another drive letter). The 128-bit id where the system gives it
// (ReFS needs it), else the 64-bit index.
std::wstring IdentityText(HANDLE file) {
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
        std::wstring text = Hex(id.VolumeSerialNumber) + L"-";
        for (const BYTE byte : id.FileId.Identifier) {
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 15];
        }
        return text;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return {};
    return Hex(info.dwVolumeSerialNumber) + L"-" +
           Hex((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

using OwnedHandle = win32::Handle;

using win32::kShareAll;
// Another user's link in the destination's place (bit 29: an application's own error).
constexpr DWORD kPlantedLink = 0x20000001;

// Opens what `path` leads to, to learn who owns it and which file it is; makes it, empty,
// when there is nothing under the name yet. Made only as a new file, never through a link
// another user made (which could lead anywhere): through a link only when it is the
// user's or the system's, as ffmpeg would follow it.
HANDLE OpenOrMake(const std::wstring& path, DWORD& error) {
    HANDLE h = CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return h;
    h = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    error = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (error != ERROR_FILE_EXISTS || attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return h;
    }
    // A link that leads nowhere yet.
    const OwnedHandle link(
        CreateFileW(path.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!link.valid() || !win32::OwnedByUserOrSystem(link.get())) {
        error = kPlantedLink;
        return INVALID_HANDLE_VALUE;
    }
    h = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) error = GetLastError();
    return h;
}

// A colon past the drive (C:, \\?\C:) names a stream of a file ("out.ts:x.ts"),
// not a file of its own.
bool NamesAStream(const std::wstring& path) {
    std::size_t from = 0;
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) from = 4;
    if (path.size() > from + 1 && path[from + 1] == L':') from += 2;
    return path.find(L':', from) != std::wstring::npos;
}

// A device's name (LPT1, COM1, PRN, AUX, CON, CONIN$, CONOUT$) in any case, also with a
// dot and more after it or spaces before the dot ("LPT1.ts", "prn .ts"): the system opens
// the device, which no other run could be writing and which is never a finished file. The
// null device is written as it is, as /dev/null is on Linux.
bool NamesADevice(const std::wstring& path) {
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.pop_back();
    for (wchar_t& c : name) c = static_cast<wchar_t>(towupper(c));
    if (name == L"PRN" || name == L"AUX" || name == L"CON" || name == L"CONIN$" ||
        name == L"CONOUT$") {
        return true;
    }
    if (name.size() != 4 || !(name.starts_with(L"COM") || name.starts_with(L"LPT"))) return false;
    const wchar_t digit = name[3];
    return (digit >= L'1' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' ||
           digit == L'\u00b3';
}

// Takes the lock file of one file's identity, in the user's own temporary directory.
LockResult TakeLockFile(const std::wstring& identity) {
    wchar_t temporary[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temporary);
    if (n == 0 || n > MAX_PATH)
        return {LockResult::Status::Failed, nullptr, win32::ErrorText(GetLastError())};
    const std::wstring locks = std::wstring(temporary, n) + L"Vexlo-locks";
    if (!CreateDirectoryW(locks.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return {LockResult::Status::Failed, nullptr, win32::ErrorText(GetLastError())};
    }
    const std::wstring file = locks + L"\\" + identity + L".lock";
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

// The steps on one destination, by its identity.
class Win32DestinationSteps final : public DestinationSteps {
public:
    explicit Win32DestinationSteps(const std::wstring& path) : path_(path) {}

    Opened Open(std::wstring& error) override {
        DWORD code = 0;
        opened_ = std::make_unique<OwnedHandle>(OpenOrMake(path_, code));
        if (!opened_->valid()) {
            if (code == ERROR_FILE_EXISTS || code == ERROR_FILE_NOT_FOUND) return Opened::Gone;
            if (code == kPlantedLink) return Opened::Planted;
            // ffmpeg says that it cannot write there.
            if (code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME) {
                return Opened::NoDirectory;
            }
            error = win32::ErrorText(code);
            return Opened::Failed;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileType(opened_->get()) != FILE_TYPE_DISK ||
            !GetFileInformationByHandle(opened_->get(), &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return Opened::NotAFile;
        }
        identity_ = IdentityText(opened_->get());
        if (identity_.empty()) {
            error = win32::ErrorText(GetLastError());
            return Opened::Failed;
        }
        return Opened::File;
    }

    LockResult Lock() override { return TakeLockFile(identity_); }

    // A plain file of the user's, or a link of the user's (or the system's) to it.
    Naming NameLeadsTo(const RunLock&) override {
        const OwnedHandle named(CreateFileW(path_.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!named.valid() || IdentityText(named.get()) != identity_) return Naming::Moved;
        if (!win32::OwnedByUser(opened_->get())) return Naming::Planted;
        const DWORD attributes = GetFileAttributesW(path_.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            const OwnedHandle link(
                CreateFileW(path_.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            if (!link.valid() || !win32::OwnedByUserOrSystem(link.get())) return Naming::Planted;
        }
        return Naming::Same;
    }

private:
    std::wstring path_;
    std::unique_ptr<OwnedHandle> opened_;  // the file opened last, held while it is locked
    std::wstring identity_;
};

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

// The destination file itself is locked, by its identity: every name of it (a hard link,
// another case, a short name, a path through a junction, another drive letter) meets the
// one lock. A destination that is not there yet is made, empty, as ffmpeg would make it,
// so that it has an identity before ffmpeg opens it; a run that does not convert removes
// it as its own output. Devices (NUL, CON) and directories are not locked.
LockResult LockDestinationFile(const std::wstring& destination) {
    const std::size_t slash = destination.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {LockResult::Status::NoDirectory, nullptr, {}};
    // ffmpeg would write a stream that no folder shows, beside what the file holds.
    if (NamesAStream(destination)) {
        return {LockResult::Status::Failed, nullptr, {}, LockResult::Refusal::NamesAStream};
    }
    if (NamesADevice(destination)) {
        return {LockResult::Status::Failed, nullptr, {}, LockResult::Refusal::NamesADevice};
    }
    Win32DestinationSteps steps(destination);
    return LockDestinationBy(steps);
}

}  // namespace vexlo
