#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/private_dir.h"
#include "platform/private_dir_sweep.h"
#include "platform/run_lock.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_owner.h"
#include "platform/win32/win32_text.h"

namespace vexlo {
namespace {

// "D:P(A;OICI;FA;;;<user>)": full access for the user who runs the program, nothing
// inherited from the temporary directory, nobody else named.
std::wstring UserOnlyDescriptor() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    std::wstring sddl;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
        wchar_t* sid = nullptr;
        if (ConvertSidToStringSidW(user->User.Sid, &sid)) {
            sddl = std::wstring(L"D:P(A;OICI;FA;;;") + sid + L")";
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return sddl;
}

constexpr wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kRandomLength = 10;

std::wstring RandomSuffix() {
    std::random_device random;
    std::wstring suffix;
    for (std::size_t i = 0; i < kRandomLength; ++i) suffix += kDigits[random() % 36];
    return suffix;
}

// In each private directory, held open by its program for as long as the program lives,
// shared with no other opener: the system closes it when the program ends, however it
// ends, and the file stays behind to say so. Made in the same instant as it is held, so
// that no other run ever finds it free while its program lives.
constexpr const wchar_t* kAliveName = L".vexlo-alive";

// Removes the plain files in the directory, neither following links nor descending; one
// held open without sharing (an alive file, a lock) stays.
void DeletePlainFiles(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // Directories and links to them stay; DeleteFile removes a link, not its target.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            (void)DeleteFileW((path + L"\\" + found.cFileName).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Removes the file the handle holds, then the directory that held it once empty.
class AliveFile {
public:
    AliveFile(HANDLE h, std::wstring directory) : h_(h), directory_(std::move(directory)) {}
    ~AliveFile() {
        FILE_DISPOSITION_INFO remove{TRUE};
        SetFileInformationByHandle(h_.get(), FileDispositionInfo, &remove, sizeof remove);
        CloseHandle(h_.release());
        // Where the system refused to mark it for deletion, it is removed by its name.
        (void)DeleteFileW((directory_ + L"\\" + kAliveName).c_str());
        (void)RemoveDirectoryW(directory_.c_str());
    }
    AliveFile(const AliveFile&) = delete;
    AliveFile& operator=(const AliveFile&) = delete;

private:
    win32::Handle h_;
    std::wstring directory_;
};

HANDLE OpenAlive(const std::wstring& directory, DWORD disposition) {
    return CreateFileW((directory + L"\\" + kAliveName).c_str(), GENERIC_READ | DELETE, 0, nullptr,
                       disposition, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// One directory left in the temporary folder, open as itself (not where a link leads).
class Win32LeftDirectory final : public LeftDirectory {
public:
    Win32LeftDirectory(HANDLE directory, std::wstring path)
        : directory_(directory), path_(std::move(path)) {}

    bool OwnedByUser() override { return win32::OwnedByUser(directory_.get()); }

    // The program gives its own an access list of the user alone.
    bool PrivateToOwner() override {
        return !win32::WhoMayWriteFile(directory_.get()).othersMayWrite;
    }

    bool HoldsOnlyUsersFiles() override {
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return false;
        bool usersOnly = true;
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            // Asking for its owner alone: no sharing of its program's stands in the way.
            const win32::Handle entry(CreateFileW(
                (path_ + L"\\" + name).c_str(), READ_CONTROL,
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            usersOnly = entry.valid() && win32::OwnedByUser(entry.get());
        } while (usersOnly && FindNextFileW(search, &found));
        FindClose(search);
        return usersOnly;
    }

    // Opened without sharing: only once its program, which holds it so, has ended. A
    // directory or a link by that name is no alive file.
    bool TakeAlive() override {
        alive_ = std::make_unique<win32::Handle>(OpenAlive(path_, OPEN_EXISTING));
        BY_HANDLE_FILE_INFORMATION info{};
        return alive_->valid() && GetFileInformationByHandle(alive_->get(), &info) &&
               !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    }

    bool TakeWorkLock() override {
        work_ = LockDirectory(path_);
        return work_.status == LockResult::Status::Locked;
    }

    void Remove() override {
        DeletePlainFiles(path_);
        work_.lock.reset();
        // The alive file, held here, goes last: a run ended while it empties the directory
        // leaves one that the next run still tells is dead.
        const AliveFile last(alive_->release(), path_);
    }

private:
    win32::Handle directory_;
    std::wstring path_;
    std::unique_ptr<win32::Handle> alive_;
    LockResult work_;
};

class Win32TemporaryFolder final : public TemporaryFolder {
public:
    Win32TemporaryFolder(std::wstring base, std::wstring prefix)
        : base_(std::move(base)), prefix_(std::move(prefix)) {}

    std::vector<std::wstring> Names() override {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((base_ + prefix_ + L"*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                names.emplace_back(found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

    // A directory and not a link to one.
    std::unique_ptr<LeftDirectory> Open(const std::wstring& name) override {
        const std::wstring path = base_ + name;
        win32::Handle directory(CreateFileW(
            path.c_str(), READ_CONTROL | FILE_LIST_DIRECTORY,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!directory.valid() || !GetFileInformationByHandle(directory.get(), &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return nullptr;
        }
        return std::make_unique<Win32LeftDirectory>(directory.release(), path);
    }

private:
    std::wstring base_, prefix_;
};

}  // namespace

PrivateDirectoryResult MakePrivateDirectory(const std::wstring& prefix) {
    wchar_t base[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, base);
    if (n == 0 || n > MAX_PATH) return {{}, win32::ErrorText(GetLastError()), nullptr};
    const std::wstring sddl = UserOnlyDescriptor();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (sddl.empty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                            sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return {{}, win32::ErrorText(GetLastError()), nullptr};
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const std::wstring folder(base, n);
    {
        Win32TemporaryFolder left(folder, prefix);
        RemoveDeadDirectories(left, {prefix, kRandomLength, kDigits});
    }
    PrivateDirectoryResult result;
    // CreateDirectory fails on a name that exists: a clash is a new try, not a reuse.
    for (int attempt = 0; attempt < 100 && result.path.empty(); ++attempt) {
        const std::wstring path = folder + prefix + RandomSuffix();
        if (CreateDirectoryW(path.c_str(), &attributes)) {
            const HANDLE alive = OpenAlive(path, CREATE_NEW);
            if (alive == INVALID_HANDLE_VALUE) {
                result.error = win32::ErrorText(GetLastError());
                (void)RemoveDirectoryW(path.c_str());
                break;
            }
            result.path = path;
            result.alive = std::make_shared<AliveFile>(alive, path);
        } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
            result.error = win32::ErrorText(GetLastError());
            break;
        }
    }
    if (result.path.empty() && result.error.empty()) {
        result.error = win32::ErrorText(ERROR_ALREADY_EXISTS);
    }
    LocalFree(descriptor);
    return result;
}

bool RemovePrivateDirectory(const std::wstring& path) {
    DeletePlainFiles(path);
    return RemoveDirectoryW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace vexlo
