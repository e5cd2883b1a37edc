#include <windows.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_owner.h"
#include "platform/win32/win32_text.h"

namespace vexlo {
namespace {

using win32::ErrorText;

using win32::Handle;

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

FileIdentity IdentityOfHandle(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(h, &info) ? IdentityOf(info) : FileIdentity{};
}

class Win32ReadableFile : public ReadableFile {
public:
    explicit Win32ReadableFile(HANDLE h) : h_(h) {}
    ReadChunk Read(char* buffer, std::size_t capacity) override {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
        if (!ReadFile(h_.get(), buffer, want, &got, nullptr)) {
            return {ReadStatus::Failed, 0, ErrorText(GetLastError())};
        }
        if (got == 0) return {ReadStatus::EndOfData, 0, {}};
        return {ReadStatus::Data, got, {}};
    }
    FileIdentity Identity() const override { return IdentityOfHandle(h_.get()); }

private:
    Handle h_;
};

class Win32FileSystem : public FileSystem {
public:
    // Shares reading and writing, so that ffmpeg goes on writing while the log is read.
    std::unique_ptr<ReadableFile> OpenShared(const std::wstring& path) override {
        Handle h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h.valid()) return nullptr;
        return std::make_unique<Win32ReadableFile>(h.release());
    }

    WriteOutcome WriteNewFile(const std::wstring& path, std::string_view bytes) override {
        return WriteNew(path, bytes, FILE_ATTRIBUTE_NORMAL);
    }

    // The partial output is hidden as its leading dot hides it on Linux: a leading dot
    // hides nothing here. It is shown again as it takes the destination's place.
    WriteOutcome MakeOutputFile(const std::wstring& path) override {
        return WriteNew(path, {}, FILE_ATTRIBUTE_HIDDEN);
    }

    WriteOutcome WriteNew(const std::wstring& path, std::string_view bytes, DWORD attributes) {
        Handle h(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr));
        if (!h.valid()) return {WriteResult::CannotCreate, ErrorText(GetLastError()), {}};
        const FileIdentity identity = IdentityOfHandle(h.get());
        DWORD error = 0;
        while (!bytes.empty() && error == 0) {
            DWORD written = 0;
            if (!WriteFile(h.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                           nullptr) ||
                written == 0) {
                error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
            }
            bytes.remove_prefix(written);
        }
        if (!CloseHandle(h.release()) && error == 0) error = GetLastError();
        if (error == 0) return {WriteResult::Written, {}, identity};
        DeleteFileW(path.c_str());
        return {WriteResult::CannotWrite, ErrorText(error), {}};
    }

    bool Remove(const std::wstring& path) override { return DeleteFileW(path.c_str()) != 0; }

    MoveOutcome MoveOver(const std::wstring& from, const FileIdentity& expected,
                         const std::wstring& to) override {
        using Result = MoveOutcome::Result;
        // A destination another program holds open for a moment (a virus scanner, an
        // indexer) is waited for a little; one held open longer (a player) stays as it is.
        for (int attempt = 1;; ++attempt) {
            {
                Handle h(CreateFileW(from.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
                if (!h.valid()) return {Result::Failed, ErrorText(GetLastError())};
                if (IdentityOfHandle(h.get()) != expected) return {Result::AnotherFileInPlace, {}};
                // The finished file is shown, under the destination's name or, when it cannot
                // take its place, under its own.
                Show(h.get());
            }
            if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
                return {Result::Moved, {}};
            }
            const DWORD error = GetLastError();
            const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                              error == ERROR_ACCESS_DENIED;
            if (!held || attempt == kMoveAttempts) return {Result::Failed, ErrorText(error)};
            Sleep(kMoveWaitMs);
        }
    }

    // Without MOVEFILE_REPLACE_EXISTING the system never replaces `to`. A file held open
    // without letting it be deleted (a player) cannot be renamed: that is the reason given.
    MoveOutcome Rename(const std::wstring& from, const FileIdentity& expected,
                       const std::wstring& to) override {
        using Result = MoveOutcome::Result;
        for (int attempt = 1;; ++attempt) {
            {
                Handle h(CreateFileW(from.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
                if (!h.valid()) return {Result::Failed, ErrorText(GetLastError())};
                if (IdentityOfHandle(h.get()) != expected) return {Result::AnotherFileInPlace, {}};
            }
            if (MoveFileExW(from.c_str(), to.c_str(), 0)) return {Result::Moved, {}};
            const DWORD error = GetLastError();
            if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
                return {Result::AnotherFileInPlace, {}};
            }
            const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                              error == ERROR_ACCESS_DENIED;
            if (!held || attempt == kMoveAttempts) return {Result::Failed, ErrorText(error)};
            Sleep(kMoveWaitMs);
        }
    }

    // As the system itself resolves a relative name when a file is opened: against the
    // current folder, or the current folder of the drive named ("C:clip.mp4"), or the
    // current drive's root ("\clip.mp4"). A device (NUL, LPT1, also as "NUL.ts") is one
    // device from any folder.
    std::wstring AbsoluteName(const std::wstring& path) override {
        const bool drive = path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]);
        const bool unc = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
        if (path.empty() || drive || unc) return path;
        std::wstring full(32768, L'\0');
        const DWORD n =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0 || n >= full.size()) return path;
        full.resize(n);
        if (full.starts_with(L"\\\\.\\")) return path;
        return full;
    }

    // Each name of the folder by its path: the run's checks keep other users from leading
    // the path elsewhere meanwhile.
    std::unique_ptr<HeldFolder> HoldFolder(const std::wstring& folder, wchar_t separator,
                                           std::wstring&) override {
        return HoldFolderByName(*this, folder, separator);
    }

    // Opened through the links, and deleted as the handle closes.
    bool RemoveWhereItLeads(const std::wstring& path) override {
        const HANDLE h = CreateFileW(path.c_str(), DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
        return true;
    }

    // Windows' own file systems keep a name's case but find it in any case, through their
    // table of capitals, as an ordinal comparison without case does: the invariant
    // capitals stand for it. A slash separates as a backslash does.
    std::wstring ComparedName(const std::wstring&, const std::wstring& name) override {
        std::wstring text = name;
        std::replace(text.begin(), text.end(), L'/', L'\\');
        if (text.empty()) return text;
        std::wstring capitals(text.size(), L'\0');
        const int n = static_cast<int>(text.size());
        if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(), n, capitals.data(),
                          n, nullptr, nullptr, 0) == n) {
            return capitals;
        }
        return text;
    }

    bool SameFile(const std::wstring& a, const std::wstring& b) override {
        BY_HANDLE_FILE_INFORMATION ia{}, ib{};
        return Identify(a, ia) && Identify(b, ib) &&
               ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
               ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
    }

    FileHead ReadHead(const std::wstring& path, std::size_t limit) override {
        FileHead head;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return head;
        head.exists = true;
        head.size = (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        head.regular =
            !(data.dwFileAttributes &
              (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
        // The owner of the name itself, a link's own rather than where it leads, from its
        // security descriptor; one whose owner cannot be learned is not the user's.
        const Handle named(CreateFileW(
            path.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
            nullptr));
        head.ownedByUser = named.valid() && win32::OwnedByUser(named.get());
        // Who else may write is a matter of the access list, which is not read: the work
        // directory's own access rules decide.
        head.othersMayWrite = false;
        // Only a plain file is ever ours; a directory or a link is the user's.
        if (!head.regular) return head;
        Handle h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h.valid()) return head;
        head.bytes.resize(limit);
        DWORD got = 0;
        if (!ReadFile(h.get(), head.bytes.data(), static_cast<DWORD>(limit), &got, nullptr))
            return head;
        head.bytes.resize(got);
        head.readable = true;
        return head;
    }

    std::optional<FileStamp> Stat(const std::wstring& path) override {
        const Handle h(OpenToIdentify(path));
        if (!h.valid()) return std::nullopt;
        // A device (NUL, a port, also under a name such as NUL.ts) has no file record: it
        // is there, and it is not a plain file.
        if (GetFileType(h.get()) != FILE_TYPE_DISK) return FileStamp{};
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
        const auto time = [](const FILETIME& t) {
            return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                                             t.dwLowDateTime);
        };
        FileStamp stamp;
        stamp.regular =
            !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
        stamp.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        stamp.identity = IdentityOf(info);
        stamp.size = (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        stamp.modified = time(info.ftLastWriteTime);
        stamp.changed = stamp.modified;
        return stamp;
    }

    // Opening for reading is the test: access lists, sharing and folders all say no there.
    Unusable WhyCannotRead(const std::wstring& path) override {
        Handle h(CreateFileW(path.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (h.valid()) return {};
        const DWORD error = GetLastError();
        return {Missing(error), ErrorText(error)};
    }

    // Who may make files in a folder is a matter of its access list, which only the
    // system weighs: a new hidden file, gone again as it closes, is the test.
    Unusable WhyCannotWriteIn(const std::wstring& directory) override {
        const DWORD attributes = GetFileAttributesW(directory.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            return {Missing(error), ErrorText(error)};
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {false, ErrorText(ERROR_DIRECTORY)};
        std::wstring folder = directory;
        if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        DWORD error = ERROR_FILE_EXISTS;
        for (unsigned attempt = 0; attempt < 16 && error == ERROR_FILE_EXISTS; ++attempt) {
            const std::wstring probe = folder + L".vexlo-write-check-" +
                                       std::to_wstring(GetCurrentProcessId()) + L"-" +
                                       std::to_wstring(GetTickCount64() + attempt) + L".tmp";
            Handle h(CreateFileW(
                probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                nullptr));
            if (h.valid()) return {};
            error = GetLastError();
        }
        return {false, ErrorText(error)};
    }

    FolderOutcome MakeFolders(const std::wstring& path) override {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            return {(attributes & FILE_ATTRIBUTE_DIRECTORY) ? FolderResult::Existed
                                                            : FolderResult::NotAFolder,
                    {}};
        }
        // Each folder from the top down, past a drive ("C:") or a share (\\server\share).
        std::size_t from = 0;
        if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
            std::size_t separators = 0;
            for (from = 2; from < path.size() && separators < 2; ++from) {
                if (IsSeparator(path[from])) ++separators;
            }
        }
        for (std::size_t i = from; i <= path.size(); ++i) {
            if (i != path.size() && !IsSeparator(path[i])) continue;
            if (i == 0 || IsSeparator(path[i - 1]) || path[i - 1] == L':') continue;
            const std::wstring part = path.substr(0, i);
            const DWORD there = GetFileAttributesW(part.c_str());
            if (there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_DIRECTORY)) continue;
            if (!CreateDirectoryW(part.c_str(), nullptr) &&
                GetLastError() != ERROR_ALREADY_EXISTS) {
                return {FolderResult::Failed, ErrorText(GetLastError())};
            }
        }
        const DWORD made = GetFileAttributesW(path.c_str());
        if (made == INVALID_FILE_ATTRIBUTES)
            return {FolderResult::Failed, ErrorText(GetLastError())};
        if (!(made & FILE_ATTRIBUTE_DIRECTORY)) return {FolderResult::NotAFolder, {}};
        return {FolderResult::Made, {}};
    }

private:
    static void Show(HANDLE h) {
        FILE_BASIC_INFO basic{};
        if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ||
            !(basic.FileAttributes & FILE_ATTRIBUTE_HIDDEN)) {
            return;
        }
        basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
        if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic);
    }

    static constexpr int kMoveAttempts = 10;
    static constexpr DWORD kMoveWaitMs = 200;

    static bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
    static bool Missing(DWORD error) {
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    static HANDLE OpenToIdentify(const std::wstring& path) {
        return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
    static bool Identify(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
        const Handle h(OpenToIdentify(path));
        return h.valid() && GetFileInformationByHandle(h.get(), &info);
    }
};

}  // namespace

FileSystem& NativeFiles() {
    static Win32FileSystem files;
    return files;
}

}  // namespace vexlo
