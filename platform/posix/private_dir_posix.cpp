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
#include <vector>

#include "platform/posix/native_name.h"
#include "platform/private_dir.h"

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

bool TryLock(int fd) {
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r < 0 && errno == EINTR);
    return r == 0;
}

// Removes the plain files in the open directory, neither following links nor descending.
// The lock file goes last: a program killed while it empties the directory leaves one
// that the next run still tells is dead.
void EmptyDirectory(int dirFd) {
    const int listed = ::dup(dirFd);
    if (listed < 0) return;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName == "." || entryName == ".." || entryName == kAliveName ||
            entryName == kAliveMaking) {
            continue;
        }
        // Without AT_REMOVEDIR a directory stays, and a link goes, not its target.
        (void)::unlinkat(dirFd, entryName.c_str(), 0);
    }
    ::closedir(dir);
    for (const char* lockName : {kAliveMaking, kAliveName}) (void)::unlinkat(dirFd, lockName, 0);
}

// The private directory `name` in `base` when its program has gone: the user's own, its
// lock free (its program has ended, however) and its work-directory lock free too (no
// converter of it runs on). A directory without the lock file (its program was killed in
// the instant between making the directory and the file) cannot be told from one being
// made: it stays.
void RemoveIfDead(int baseFd, const std::string& name) {
    const int dirFd =
        ::openat(baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return;
    struct stat st {};
    int aliveFd = -1;
    if (::fstat(dirFd, &st) == 0 && st.st_uid == ::geteuid()) {
        for (const char* lockName : {kAliveName, kAliveMaking}) {
            aliveFd = ::openat(dirFd, lockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (aliveFd >= 0) break;
        }
    }
    if (aliveFd >= 0 && TryLock(aliveFd) && TryLock(dirFd)) {
        EmptyDirectory(dirFd);
        (void)::unlinkat(baseFd, name.c_str(), AT_REMOVEDIR);
    }
    if (aliveFd >= 0) ::close(aliveFd);
    ::close(dirFd);
}

void RemoveDeadDirectories(const std::string& base, const std::string& prefix) {
    const int baseFd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0) return;
    std::vector<std::string> candidates;
    if (DIR* dir = ::fdopendir(::dup(baseFd))) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() == prefix.size() + kRandomLength && name.starts_with(prefix)) {
                candidates.push_back(name);
            }
        }
        ::closedir(dir);
    }
    for (const std::string& name : candidates) RemoveIfDead(baseFd, name);
    ::close(baseFd);
}

class AliveLock {
public:
    explicit AliveLock(int fd) : fd_(fd) {}
    ~AliveLock() { ::close(fd_); }
    AliveLock(const AliveLock&) = delete;
    AliveLock& operator=(const AliveLock&) = delete;

private:
    int fd_;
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
// while this program lives.
std::shared_ptr<void> HoldAlive(const std::string& directory) {
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return nullptr;
    int fd = AliveLockedBeforeNamed(dirFd);
    if (fd < 0) fd = AliveLockedThenRenamed(dirFd);
    ::close(dirFd);
    if (fd < 0) return nullptr;
    return std::make_shared<AliveLock>(fd);
}

}  // namespace

PrivateDirectoryResult MakePrivateDirectory(const std::wstring& prefix) {
    const auto name = posix::EncodeName(prefix);
    if (!name || name->find('/') != std::string::npos) {
        return {{}, posix::ErrorText(EINVAL), nullptr};
    }
    const std::string base = TemporaryBase();
    // Another user who may rename what the base holds could put a directory of theirs in
    // the place of this one, and a link in it for the converter log.
    if (const std::wstring why = posix::WhyOthersMayRename(base); !why.empty()) {
        return {{}, why + L" (set TMPDIR to a folder of your own)", nullptr};
    }
    RemoveDeadDirectories(base, *name);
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
