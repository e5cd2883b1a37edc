// A folder held by a descriptor from a run's start to its end: every name is looked up, made,
// moved and removed relative to it, never through a link, so that neither a folder on the way
// nor a name in it swapped for a link meanwhile leads the run's last steps elsewhere.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/native_name.h"

namespace vexlo {
namespace {

using posix::ErrorText;

FileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The extended attributes' names: each ends with a zero byte.
std::vector<std::string> AttributeNames(int fd) {
    std::vector<std::string> names;
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size <= 0) return names;
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got <= 0) return names;
    list.resize(static_cast<std::size_t>(got));
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = list.find('\0', start);
        names.push_back(list.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return names;
}

bool CopyAttribute(int from, int to, const std::string& name) {
    const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
    if (size < 0) return false;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (got < 0) return false;
    return ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) == 0;
}

class DescriptorFolder final : public HeldFolder {
public:
    explicit DescriptorFolder(int fd) : fd_(fd) {}
    ~DescriptorFolder() override { ::close(fd_); }
    DescriptorFolder(const DescriptorFolder&) = delete;
    DescriptorFolder& operator=(const DescriptorFolder&) = delete;

    std::optional<FileStamp> Look(const std::wstring& name) override {
        struct stat st {};
        const std::string native = posix::NativeName(name);
        if (native.empty() || ::fstatat(fd_, native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return std::nullopt;
        }
        return FileStamp{S_ISREG(st.st_mode),
                         IdentityOf(st),
                         static_cast<std::uintmax_t>(st.st_size),
                         0,
                         0,
                         static_cast<std::uint64_t>(st.st_nlink),
                         S_ISDIR(st.st_mode)};
    }

    WriteOutcome MakeOutputFile(const std::wstring& name) override {
        return posix::MakeOutputFile(fd_, posix::NativeName(name));
    }

    MoveOutcome MoveOver(const std::wstring& from, const FileIdentity& made, const std::wstring& to,
                         const FileIdentity& replaced) override {
        using Result = MoveOutcome::Result;
        const std::string source = posix::NativeName(from), target = posix::NativeName(to);
        if (auto refused = RefuseMove(source, target, made)) return *refused;
        struct stat st {};
        MoveOutcome moved;
        if (::fstatat(fd_, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISREG(st.st_mode) || IdentityOf(st) != replaced) {
                return {Result::AnotherFileInPlace, {}};
            }
            if (!CopyProtection(source, made, target, replaced)) {
                return {Result::AnotherFileInPlace, {}};
            }
            moved.otherNames = static_cast<std::uint64_t>(st.st_nlink) - 1;
        } else if (errno != ENOENT) {
            return {Result::Failed, ErrorText(errno)};
        } else {
            posix::GiveNewFileMode(fd_, source, made);
        }
        // The name itself is replaced, whatever it is by now: a link is never followed.
        if (::renameat(fd_, source.c_str(), fd_, target.c_str()) != 0) {
            return {Result::Failed, ErrorText(errno)};
        }
        return moved;
    }

    MoveOutcome Rename(const std::wstring& from, const FileIdentity& expected,
                       const std::wstring& to) override {
        using Result = MoveOutcome::Result;
        const std::string source = posix::NativeName(from), target = posix::NativeName(to);
        if (auto refused = RefuseMove(source, target, expected)) return *refused;
        struct stat st {};
        if (::renameat2(fd_, source.c_str(), fd_, target.c_str(), RENAME_NOREPLACE) == 0) return {};
        if (errno == EEXIST) return {Result::AnotherFileInPlace, {}};
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            return {Result::Failed, ErrorText(errno)};
        }
        // A file system that cannot rename without replacing (some network ones): the name
        // is looked at first. Another user can make no name here in between (the run's
        // checks), or, in a shared folder with the sticky bit, could not have it replaced.
        if (::fstatat(fd_, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            return {Result::AnotherFileInPlace, {}};
        }
        if (errno != ENOENT) return {Result::Failed, ErrorText(errno)};
        if (::renameat(fd_, source.c_str(), fd_, target.c_str()) != 0) {
            return {Result::Failed, ErrorText(errno)};
        }
        return {};
    }

    bool KeepProtection(const std::wstring& to, const FileIdentity& made, const std::wstring& from,
                        const FileIdentity& earlier) override {
        const std::string fresh = posix::NativeName(to), old = posix::NativeName(from);
        return !fresh.empty() && !old.empty() && CopyProtection(fresh, made, old, earlier);
    }

    bool Remove(const std::wstring& name, const FileIdentity& expected) override {
        const auto there = Look(name);
        if (!there) return true;
        if (!there->regular || there->identity != expected) return false;
        const std::string native = posix::NativeName(name);
        return ::unlinkat(fd_, native.c_str(), 0) == 0;
    }

private:
    // The file `name` when it is the plain file `expected`, open; -1 otherwise. Opened for
    // reading, or where the user may only write it, for writing (which changes nothing).
    // Before a move: both names are plain names here (not empty), and `source` is still the
    // plain file `expected`. The outcome to give when not; none when the move may go on.
    std::optional<MoveOutcome> RefuseMove(const std::string& source, const std::string& target,
                                          const FileIdentity& expected) const {
        using Result = MoveOutcome::Result;
        if (source.empty() || target.empty()) return MoveOutcome{Result::Failed, ErrorText(EINVAL)};
        struct stat st {};
        if (::fstatat(fd_, source.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return MoveOutcome{Result::Failed, ErrorText(errno)};
        }
        if (!S_ISREG(st.st_mode) || IdentityOf(st) != expected) {
            return MoveOutcome{Result::AnotherFileInPlace, {}};
        }
        return std::nullopt;
    }

    int OpenExpected(const std::string& name, const FileIdentity& expected) const {
        constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = ::openat(fd_, name.c_str(), O_RDONLY | kFlags);
        if (fd < 0 && errno == EACCES) fd = ::openat(fd_, name.c_str(), O_WRONLY | kFlags);
        struct stat st {};
        if (fd >= 0 &&
            (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || IdentityOf(st) != expected)) {
            ::close(fd);
            fd = -1;
        }
        return fd;
    }

    // The replaced file's group, extended attributes (its access list among them) and mode
    // onto the new file. False when either file is not the one expected any more.
    bool CopyProtection(const std::string& made, const FileIdentity& madeIdentity,
                        const std::string& replaced, const FileIdentity& replacedIdentity) const {
        const int old = OpenExpected(replaced, replacedIdentity);
        if (old < 0) return false;
        const int fresh = OpenExpected(made, madeIdentity);
        if (fresh < 0) {
            ::close(old);
            return false;
        }
        struct stat was {
        }, now{};
        bool guarded = ::fstat(old, &was) == 0 && ::fstat(fresh, &now) == 0;
        if (guarded && now.st_gid != was.st_gid &&
            ::fchown(fresh, static_cast<uid_t>(-1), was.st_gid) != 0) {
            guarded = false;
        }
        const std::vector<std::string> kept = AttributeNames(old);
        for (const std::string& name : kept) {
            // Without its access list the file's group bits would mean more than they did.
            if (!CopyAttribute(old, fresh, name) && name == "system.posix_acl_access") {
                guarded = false;
            }
        }
        // What the new file has of its own (an access list its folder gives new files) goes.
        for (const std::string& name : AttributeNames(fresh)) {
            if (std::find(kept.begin(), kept.end(), name) == kept.end()) {
                (void)::fremovexattr(fresh, name.c_str());
            }
        }
        mode_t mode = was.st_mode & 07777;
        if (!guarded) mode &= ~static_cast<mode_t>(S_IRWXG | S_IRWXO);
        (void)::fchmod(fresh, mode);
        ::close(fresh);
        ::close(old);
        return true;
    }

    int fd_;
};

}  // namespace

namespace posix {

std::unique_ptr<HeldFolder> HoldFolder(const std::string& folder, std::wstring& reason) {
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = ErrorText(errno);
        return nullptr;
    }
    return std::make_unique<DescriptorFolder>(fd);
}

}  // namespace posix
}  // namespace vexlo
