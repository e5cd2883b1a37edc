#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/posix/native_name.h"

namespace vexlo {
namespace {

using posix::ErrorText;
using posix::NativeName;

FileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::int64_t Nanoseconds(const struct timespec& t) {
    constexpr std::int64_t kPerSecond = 1'000'000'000;
    return static_cast<std::int64_t>(t.tv_sec) * kPerSecond + t.tv_nsec;
}

class PosixReadableFile : public ReadableFile {
public:
    explicit PosixReadableFile(int fd) : fd_(fd) {}
    ~PosixReadableFile() override { ::close(fd_); }

    ReadChunk Read(char* buffer, std::size_t capacity) override {
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, capacity);
            if (n > 0) return {ReadStatus::Data, static_cast<std::size_t>(n), {}};
            if (n == 0) return {ReadStatus::EndOfData, 0, {}};
            if (errno != EINTR) return {ReadStatus::Failed, 0, ErrorText(errno)};
        }
    }

    FileIdentity Identity() const override {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? IdentityOf(st) : FileIdentity{};
    }

private:
    int fd_;
};

// Whether `folder` finds a name in any case: on FAT, exFAT or a Windows share (SMB), or a
// folder of ext4 or f2fs set to fold case.
bool IgnoresCase(const std::wstring& folder) {
    constexpr unsigned long kFat = 0x4d44, kExFat = 0x2011BAB0, kCifs = 0xFF534D42,
                            kSmb2 = 0xFE534D42;
    constexpr long kCaseFold = 0x40000000;  // FS_CASEFOLD_FL
    const std::string name = NativeName(folder);
    struct statfs fs {};
    if (name.empty() || ::statfs(name.c_str(), &fs) != 0) return false;
    const auto type = static_cast<unsigned long>(fs.f_type);
    if (type == kFat || type == kExFat || type == kCifs || type == kSmb2) return true;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    long flags = 0;
    const bool folds = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & kCaseFold) != 0;
    ::close(fd);
    return folds;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

class PosixFileSystem : public FileSystem {
public:
    std::unique_ptr<ReadableFile> OpenShared(const std::wstring& path) override {
        const std::string name = NativeName(path);
        if (name.empty()) return nullptr;
        // Not through a link, and a pipe put in the log's place does not block the open.
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) return nullptr;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<PosixReadableFile>(fd);
    }

    WriteOutcome WriteNewFile(const std::wstring& path, std::string_view bytes) override {
        const std::string name = NativeName(path);
        // A file that is there already, or a link, may belong to anyone: only a file this
        // call creates is written, readable and writable by the user alone.
        const int fd =
            name.empty()
                ? -1
                : ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            return {WriteResult::CannotCreate, ErrorText(name.empty() ? EINVAL : errno), {}};
        }
        struct stat st {};
        FileIdentity identity;
        if (::fstat(fd, &st) == 0) identity = IdentityOf(st);
        bool ok = WriteAll(fd, bytes);
        int error = ok ? 0 : errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok) return {WriteResult::Written, {}, identity};
        ::unlink(name.c_str());
        return {WriteResult::CannotWrite, ErrorText(error), {}};
    }

    bool Remove(const std::wstring& path) override {
        const std::string name = NativeName(path);
        return !name.empty() && ::unlink(name.c_str()) == 0;
    }

    bool RemoveWhereItLeads(const std::wstring& path) override {
        const std::string name = NativeName(path);
        if (name.empty()) return false;
        char* resolved = ::realpath(name.c_str(), nullptr);
        if (!resolved) return false;
        const bool removed = ::unlink(resolved) == 0;
        std::free(resolved);
        return removed;
    }

    std::wstring FinalName(const std::wstring& path) override {
        std::string name = NativeName(path);
        if (name.empty()) return path;
        // As many links as the system follows itself before it gives up.
        for (int hops = 0; hops < 40; ++hops) {
            struct stat st {};
            if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
            std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1,
                               '\0');
            const ssize_t n = ::readlink(name.c_str(), target.data(), target.size());
            if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) break;
            target.resize(static_cast<std::size_t>(n));
            if (target.front() != '/') {
                const std::size_t slash = name.rfind('/');
                if (slash != std::string::npos) target.insert(0, name, 0, slash + 1);
            }
            name = target;
        }
        return posix::DecodeName(name);
    }

    WriteOutcome MakeOutputFile(const std::wstring& path) override {
        return posix::MakeOutputFile(AT_FDCWD, NativeName(path));
    }

    MoveOutcome MoveOver(const std::wstring& from, const FileIdentity& expected,
                         const std::wstring& to) override {
        using Result = MoveOutcome::Result;
        const std::string source = NativeName(from), target = NativeName(to);
        if (source.empty() || target.empty()) return {Result::Failed, ErrorText(EINVAL)};
        struct stat st {};
        if (::lstat(source.c_str(), &st) != 0) return {Result::Failed, ErrorText(errno)};
        if (!S_ISREG(st.st_mode) || IdentityOf(st) != expected) {
            return {Result::AnotherFileInPlace, {}};
        }
        if (::lstat(target.c_str(), &st) != 0 && errno == ENOENT) {
            posix::GiveNewFileMode(AT_FDCWD, source, expected);
        }
        if (::rename(source.c_str(), target.c_str()) != 0)
            return {Result::Failed, ErrorText(errno)};
        return {Result::Moved, {}};
    }

    // The usual Linux file systems tell names apart by case. FAT and exFAT (a memory card,
    // a stick), a Windows share and a folder set to fold case find a name in any case;
    // there the name is compared in small letters (those the C library knows without a
    // locale).
    std::wstring ComparedName(const std::wstring& folder, const std::wstring& name) override {
        if (!IgnoresCase(folder)) return name;
        std::wstring folded = name;
        for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        return folded;
    }

    bool SameFile(const std::wstring& a, const std::wstring& b) override {
        struct stat sa {
        }, sb{};
        const std::string na = NativeName(a), nb = NativeName(b);
        if (na.empty() || nb.empty()) return false;
        if (::stat(na.c_str(), &sa) != 0 || ::stat(nb.c_str(), &sb) != 0) return false;
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }

    FileHead ReadHead(const std::wstring& path, std::size_t limit) override {
        FileHead head;
        const std::string name = NativeName(path);
        struct stat st {};
        if (name.empty() || ::lstat(name.c_str(), &st) != 0) return head;
        head.exists = true;
        head.size = static_cast<std::uintmax_t>(st.st_size);
        head.regular = S_ISREG(st.st_mode);
        head.ownedByUser = st.st_uid == ::geteuid();
        head.othersMayWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // Only a plain file is ever ours; a link, a directory or a device is the user's.
        if (!S_ISREG(st.st_mode)) return head;
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return head;
        head.bytes.resize(limit);
        std::size_t got = 0;
        while (got < limit) {
            const ssize_t n = ::read(fd, head.bytes.data() + got, limit - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        head.bytes.resize(got);
        head.readable = true;
        return head;
    }

    Unusable WhyCannotRead(const std::wstring& path) override {
        const std::string name = NativeName(path);
        if (name.empty()) return {false, ErrorText(EINVAL)};
        // A pipe put in the source's place does not block the look.
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            const int error = errno;
            return {error == ENOENT, ErrorText(error)};
        }
        struct stat st {};
        const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        ::close(fd);
        if (folder) return {false, ErrorText(EISDIR)};
        return {};
    }

    Unusable WhyCannotWriteIn(const std::wstring& directory) override {
        const std::string name = NativeName(directory);
        if (name.empty()) return {false, ErrorText(EINVAL)};
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0) {
            const int error = errno;
            return {error == ENOENT, ErrorText(error)};
        }
        if (!S_ISDIR(st.st_mode)) return {false, ErrorText(ENOTDIR)};
        // As the effective user, who makes the files; a read-only mount says so for root too.
        if (::faccessat(AT_FDCWD, name.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            return {false, ErrorText(errno)};
        }
        return {};
    }

    Unusable WhyCannotWrite(const std::wstring& path) override {
        const std::string name = NativeName(path);
        if (name.empty()) return {false, ErrorText(EINVAL)};
        // As the effective user, as ffmpeg opens it: its mode, its access list, a read-only
        // mount or an immutable file.
        if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) {
            const int error = errno;
            return {error == ENOENT, ErrorText(error)};
        }
        return {};
    }

    FolderOutcome MakeFolders(const std::wstring& path) override {
        const std::string name = NativeName(path);
        if (name.empty()) return {FolderResult::Failed, ErrorText(EINVAL)};
        struct stat st {};
        if (::stat(name.c_str(), &st) == 0) {
            return {S_ISDIR(st.st_mode) ? FolderResult::Existed : FolderResult::NotAFolder, {}};
        }
        // Each folder from the top down; one that another process makes meanwhile is fine.
        bool judged = false;
        for (std::size_t i = 1; i <= name.size(); ++i) {
            if (i != name.size() && name[i] != '/') continue;
            if (name[i - 1] == '/') continue;
            const std::string part = name.substr(0, i);
            // A folder above that is there is not made again (a mount point may say no).
            if (::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            // The first folder made decides where all of them are: only in a place that no
            // other user may lead elsewhere. The ones below it are the user's own.
            if (!judged) {
                judged = true;
                if (RenameRisk why = posix::WhyOthersMayRedirect(part)) {
                    return {FolderResult::Refused, {}, std::move(why)};
                }
            }
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
                return {FolderResult::Failed, ErrorText(errno)};
            }
        }
        if (::stat(name.c_str(), &st) != 0) return {FolderResult::Failed, ErrorText(errno)};
        if (!S_ISDIR(st.st_mode)) return {FolderResult::NotAFolder, {}};
        return {FolderResult::Made, {}};
    }

    RenameRisk WhyOthersMayRename(const std::wstring& directory) override {
        const std::string name = NativeName(directory);
        return name.empty() ? RenameRisk{} : posix::WhyOthersMayRename(name);
    }

    std::unique_ptr<HeldFolder> HoldFolder(const std::wstring& folder, wchar_t,
                                           std::wstring& reason) override {
        const std::string name = NativeName(folder);
        if (name.empty()) {
            reason = ErrorText(EINVAL);
            return nullptr;
        }
        return posix::HoldFolder(name, reason);
    }

    RenameRisk WhyOthersMayRedirect(const std::wstring& path) override {
        const std::string name = NativeName(path);
        return name.empty() ? RenameRisk{} : posix::WhyOthersMayRedirect(name);
    }

    std::optional<FileStamp> Stat(const std::wstring& path) override {
        const std::string name = NativeName(path);
        struct stat st {};
        if (name.empty() || ::stat(name.c_str(), &st) != 0) return std::nullopt;
        return FileStamp{S_ISREG(st.st_mode),
                         IdentityOf(st),
                         static_cast<std::uintmax_t>(st.st_size),
                         Nanoseconds(st.st_mtim),
                         Nanoseconds(st.st_ctim),
                         static_cast<std::uint64_t>(st.st_nlink),
                         S_ISDIR(st.st_mode)};
    }
};

}  // namespace

namespace posix {

WriteOutcome MakeOutputFile(int folder, const std::string& name) {
    const int fd = name.empty()
                       ? -1
                       : ::openat(folder, name.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return {WriteResult::CannotCreate, ErrorText(name.empty() ? EINVAL : errno), {}};
    struct stat st {};
    FileIdentity identity;
    if (::fstat(fd, &st) == 0) identity = IdentityOf(st);
    ::close(fd);
    return {WriteResult::Written, {}, identity};
}

namespace {

// The umask, read without changing it: setting it to learn it would touch every thread's
// files made meanwhile. 022 where the kernel does not say.
mode_t CurrentUmask() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    unsigned long mask = 022;
    if (status) {
        char line[128];
        constexpr std::string_view kField = "Umask:";
        while (std::fgets(line, sizeof line, status)) {
            if (std::string_view(line).starts_with(kField)) {
                char* end = nullptr;
                const unsigned long read = std::strtoul(line + kField.size(), &end, 8);
                if (end != line + kField.size()) mask = read;
                break;
            }
        }
        std::fclose(status);
    }
    return static_cast<mode_t>(mask & 0777);
}

}  // namespace

void GiveNewFileMode(int folder, const std::string& name, const FileIdentity& made) {
    // Only the very file the run made, never through a link.
    const int fd =
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && IdentityOf(st) == made) {
        (void)::fchmod(fd, 0666 & ~CurrentUmask());
    }
    ::close(fd);
}

RenameRisk WhyOthersMayRename(const std::string& directory) {
    const uid_t me = ::geteuid();
    // Every folder the name passes through, each where its links lead, and the folders
    // above each: a link on the way is safe only where its own folder is.
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= directory.size(); ++i) {
        if (i == directory.size() || directory[i] == '/') names.push_back(directory.substr(0, i));
    }
    if (names.empty()) names.emplace_back(".");
    for (const std::string& name : names) {
        char* resolved = ::realpath(name.c_str(), nullptr);
        if (!resolved) continue;  // nothing there yet: the run cannot make its files anyway
        std::string folder = resolved;
        std::free(resolved);
        for (;;) {
            struct stat st {};
            if (::stat(folder.c_str(), &st) != 0) break;
            if (st.st_uid != me && st.st_uid != 0) {
                return {RenameRisk::Kind::AnotherUsersFolder, DecodeName(folder)};
            }
            if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
                return {RenameRisk::Kind::OpenWithoutStickyBit, DecodeName(folder)};
            }
            if (folder == "/") break;
            const std::size_t slash = folder.rfind('/');
            folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
        }
    }
    return {};
}

namespace {

// The names of a path, each separately, in order.
void PushNames(const std::string& path, std::vector<std::string>& reversed) {
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    reversed.insert(reversed.end(), names.rbegin(), names.rend());
}

}  // namespace

RenameRisk WhyOthersMayRedirect(const std::string& path) {
    const uid_t me = ::geteuid();
    // The name followed as the system follows it, one name at a time: `at` is the folder
    // reached so far, spelled without links; `todo` holds the names still to look up.
    std::string at;
    if (path.front() != '/') {
        char* here = ::getcwd(nullptr, 0);
        if (!here) return {};
        at = here;
        std::free(here);
        if (at == "/") at.clear();
    }
    std::vector<std::string> todo;
    PushNames(path, todo);
    std::vector<std::string> folders;
    // As many links as the system follows itself before it gives up.
    for (int links = 0; !todo.empty();) {
        const std::string name = todo.back();
        todo.pop_back();
        if (name == ".") continue;
        if (name == "..") {
            at.resize(at.empty() ? 0 : at.rfind('/'));
            continue;
        }
        const std::string folder = at.empty() ? "/" : at;
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
        std::string next = at;
        next += '/';
        next += name;
        struct stat st {};
        // Nothing there (yet): what follows would be made in `at`.
        if (::lstat(next.c_str(), &st) != 0) break;
        if (!S_ISLNK(st.st_mode)) {
            at = next;
            continue;
        }
        if (st.st_uid != me && st.st_uid != 0) {
            return {RenameRisk::Kind::AnotherUsersLink, DecodeName(next)};
        }
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size() || ++links > 40) break;
        target.resize(static_cast<std::size_t>(n));
        if (target.front() == '/') at.clear();
        PushNames(target, todo);
    }
    // Each folder a name was looked up in, and the folders above it.
    for (const std::string& folder : folders) {
        if (RenameRisk why = WhyOthersMayRename(folder)) return why;
    }
    return {};
}

}  // namespace posix

FileSystem& NativeFiles() {
    static PosixFileSystem files;
    return files;
}

}  // namespace vexlo
