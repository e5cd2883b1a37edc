#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/native_name.h"
#include "platform/private_dir.h"
#include "platform/private_dir_sweep.h"

namespace vexlo {
namespace {

// $TMPDIR when it names a directory by an absolute path, as the other tools take it.
std::string TemporaryBase() {
    const char* variable = std::getenv("TMPDIR");
    struct stat st {};
    if (variable && variable[0] == '/' && ::stat(variable, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::string base = variable;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        return base;
    }
    return "/tmp";
}

// In each private directory, locked by its program for as long as the program lives: the
// kernel lets go of the lock when the program ends, however it ends.
constexpr const char* kAliveName = ".vexlo-alive";
// Its name while it is made, until it is locked.
constexpr const char* kAliveMaking = ".vexlo-alive.new";
// mkdtemp's random characters.
constexpr std::size_t kRandomLength = 6;
constexpr std::wstring_view kRandomAlphabet =
    L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool TryLock(int fd) {
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r < 0 && errno == EINTR);
    return r == 0;
}

// Removes the plain files of the directory being listed, neither following links nor
// descending. The lock file goes last: a program killed while it empties the directory
// leaves one that the next run still tells is dead.
void EmptyListedDirectory(DIR* dir) {
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName == "." || entryName == ".." || entryName == kAliveName ||
            entryName == kAliveMaking) {
            continue;
        }
        // Without AT_REMOVEDIR a directory stays, and a link goes, not its target.
        (void)::unlinkat(dirFd, entryName.c_str(), 0);
    }
    for (const char* lockName : {kAliveMaking, kAliveName}) (void)::unlinkat(dirFd, lockName, 0);
}

// The same for a directory open on `dirFd`, which stays open.
void EmptyDirectory(int dirFd) {
    const int listed = ::dup(dirFd);
    if (listed < 0) return;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return;
    }
    // A copy shares the offset of the descriptor it was made from: read from the start.
    ::rewinddir(dir);
    EmptyListedDirectory(dir);
    ::closedir(dir);
}

// The folders in the temporary directory, looked at through one descriptor of it.
class PosixTemporaryFolder final : public TemporaryFolder {
public:
    explicit PosixTemporaryFolder(const std::string& base)
        : fd_(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~PosixTemporaryFolder() override {
        if (fd_ >= 0) ::close(fd_);
    }
    PosixTemporaryFolder(const PosixTemporaryFolder&) = delete;
    PosixTemporaryFolder& operator=(const PosixTemporaryFolder&) = delete;

    std::vector<std::wstring> Names() override {
        std::vector<std::wstring> names;
        const int listed = fd_ < 0 ? -1 : ::dup(fd_);
        if (listed < 0) return names;
        DIR* dir = ::fdopendir(listed);
        if (!dir) {
            ::close(listed);
            return names;
        }
        while (const dirent* entry = ::readdir(dir))
            names.push_back(posix::DecodeName(entry->d_name));
        ::closedir(dir);
        return names;
    }

    std::unique_ptr<LeftDirectory> Open(const std::wstring& name) override;

private:
    int fd_;
};

class PosixLeftDirectory final : public LeftDirectory {
public:
    PosixLeftDirectory(int baseFd, std::string name, int dirFd)
        : baseFd_(baseFd), name_(std::move(name)), dirFd_(dirFd) {}
    ~PosixLeftDirectory() override {
        if (aliveFd_ >= 0) ::close(aliveFd_);
        ::close(dirFd_);
    }
    PosixLeftDirectory(const PosixLeftDirectory&) = delete;
    PosixLeftDirectory& operator=(const PosixLeftDirectory&) = delete;

    bool OwnedByUser() override {
        struct stat st {};
        return ::fstat(dirFd_, &st) == 0 && st.st_uid == ::geteuid();
    }

    // mkdtemp's mode: a directory others may read, enter or write in is none the program
    // made.
    bool PrivateToOwner() override {
        struct stat st {};
        return ::fstat(dirFd_, &st) == 0 && (st.st_mode & 07777) == S_IRWXU;
    }

    bool HoldsOnlyUsersFiles() override {
        const int listed = ::dup(dirFd_);
        if (listed < 0) return false;
        DIR* dir = ::fdopendir(listed);
        if (!dir) {
            ::close(listed);
            return false;
        }
        bool usersOnly = true;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view entryName = entry->d_name;
            if (entryName == "." || entryName == "..") continue;
            struct stat st {};
            if (::fstatat(dirFd_, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                st.st_uid != ::geteuid()) {
                usersOnly = false;
                break;
            }
        }
        ::closedir(dir);
        return usersOnly;
    }

    // Under its final name or the one it has while it is made; a plain file (not opened
    // through a link, and a FIFO opened without waiting).
    bool TakeAlive() override {
        for (const char* lockName : {kAliveName, kAliveMaking}) {
            aliveFd_ = ::openat(dirFd_, lockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (aliveFd_ >= 0) break;
        }
        struct stat st {};
        return aliveFd_ >= 0 && ::fstat(aliveFd_, &st) == 0 && S_ISREG(st.st_mode) &&
               TryLock(aliveFd_);
    }

    // The directory itself is its work-directory lock (run_lock_posix.cpp).
    bool TakeWorkLock() override { return TryLock(dirFd_); }

    void Remove() override {
        EmptyDirectory(dirFd_);
        (void)::unlinkat(baseFd_, name_.c_str(), AT_REMOVEDIR);
    }

private:
    int baseFd_;
    std::string name_;
    int dirFd_;
    int aliveFd_ = -1;
};

std::unique_ptr<LeftDirectory> PosixTemporaryFolder::Open(const std::wstring& name) {
    const std::string native = posix::NativeName(name);
    if (fd_ < 0 || native.empty()) return nullptr;
    const int dirFd =
        ::openat(fd_, native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return nullptr;
    return std::make_unique<PosixLeftDirectory>(fd_, native, dirFd);
}

// Holds the alive file locked, and the directory open from the moment it was made: the
// directory is emptied and removed through that descriptor when the lock goes, so that a
// program out of descriptors (a low `ulimit -n`, its converters' share taken) still leaves
// nothing behind, where opening the directory again would fail.
class AliveLock {
public:
    AliveLock(int fd, int dirFd, std::string path)
        : fd_(fd), dirFd_(dirFd), path_(std::move(path)) {}
    ~AliveLock() {
        // Listed through the held descriptor itself (fdopendir takes it): no other is needed.
        if (DIR* dir = ::fdopendir(dirFd_)) {
            ::rewinddir(dir);
            EmptyListedDirectory(dir);
            ::closedir(dir);
        } else {
            ::close(dirFd_);
        }
        (void)::rmdir(path_.c_str());
        ::close(fd_);
    }
    AliveLock(const AliveLock&) = delete;
    AliveLock& operator=(const AliveLock&) = delete;

private:
    int fd_;
    int dirFd_;
    std::string path_;
};

// The alive file made without a name, locked, and only then given its name: no other run
// ever finds it unlocked, so none takes the directory being made for a dead one. -1 where
// the file system makes no unnamed files (or /proc, which names it, is missing).
int AliveLockedBeforeNamed(int dirFd) {
    const int fd = ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    const std::string unnamed = "/proc/self/fd/" + std::to_string(fd);
    if (TryLock(fd) &&
        ::linkat(AT_FDCWD, unnamed.c_str(), dirFd, kAliveName, AT_SYMLINK_FOLLOW) == 0) {
        return fd;
    }
    ::close(fd);
    return -1;
}

// Otherwise made under another name and renamed once locked. A sweep that finds it in the
// instant before the lock takes the directory for a dead one: the lock or the rename then
// fails here, and the caller makes another directory.
int AliveLockedThenRenamed(int dirFd) {
    const int fd =
        ::openat(dirFd, kAliveMaking, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (TryLock(fd) && ::renameat(dirFd, kAliveMaking, dirFd, kAliveName) == 0) return fd;
    ::close(fd);
    return -1;
}

// Locks the new directory's alive file, so that no other run takes it for a dead one
// while this program lives. Where it cannot, the directory is left empty, so that removing
// it needs no descriptor.
std::shared_ptr<void> HoldAlive(const std::string& directory) {
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return nullptr;
    int fd = AliveLockedBeforeNamed(dirFd);
    if (fd < 0) fd = AliveLockedThenRenamed(dirFd);
    if (fd < 0) {
        const int error = errno;
        for (const char* lockName : {kAliveMaking, kAliveName})
            (void)::unlinkat(dirFd, lockName, 0);
        ::close(dirFd);
        errno = error;
        return nullptr;
    }
    return std::make_shared<AliveLock>(fd, dirFd, directory);
}

}  // namespace

PrivateDirectoryResult MakePrivateDirectory(const std::wstring& prefix) {
    const auto name = posix::EncodeName(prefix);
    if (!name || name->find('/') != std::string::npos) {
        return {{}, posix::ErrorText(EINVAL), nullptr};
    }
    const std::string base = TemporaryBase();
    // Another user who may rename what the base holds could put a directory of theirs in
    // the place of this one, and a link in it for the converter log; one whose link is on
    // the way to the base could have it lead to such a directory.
    if (RenameRisk why = posix::WhyOthersMayRedirect(base)) {
        return {{}, {}, nullptr, std::move(why)};
    }
    {
        PosixTemporaryFolder folder(base);
        RemoveDeadDirectories(folder, {prefix, kRandomLength, kRandomAlphabet});
    }
    // Where the alive file cannot be locked before it is named, another run that finds the
    // new directory in between takes it for a dead one and removes it: then a new one is
    // made.
    int error = EIO;
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string pattern = base + "/" + *name + "XXXXXX";
        // mkdtemp makes the directory with mode 0700 and fails on any name that exists.
        if (!::mkdtemp(pattern.data())) return {{}, posix::ErrorText(errno), nullptr};
        errno = 0;
        if (std::shared_ptr<void> alive = HoldAlive(pattern)) {
            return {posix::DecodeName(pattern), {}, std::move(alive)};
        }
        error = errno != 0 ? errno : EIO;
        (void)RemovePrivateDirectory(posix::DecodeName(pattern));
    }
    return {{}, posix::ErrorText(error), nullptr};
}

bool RemovePrivateDirectory(const std::wstring& path) {
    const std::string name = posix::NativeName(path);
    if (name.empty()) return false;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        EmptyDirectory(fd);
        ::close(fd);
    }
    return ::rmdir(name.c_str()) == 0 || errno == ENOENT;
}

}  // namespace vexlo
