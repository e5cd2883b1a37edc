#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "core/common/messages.h"
#include "platform/posix/native_name.h"
#include "platform/run_lock.h"

namespace vexlo {
namespace {

// Linux's locks: descriptors under an exclusive flock, which the converter inherits.
class PosixRunLock : public RunLock {
public:
    explicit PosixRunLock(int fd) : fd_(fd) {}
    ~PosixRunLock() override { ::close(fd_); }
    PosixRunLock(const PosixRunLock&) = delete;
    PosixRunLock& operator=(const PosixRunLock&) = delete;
    std::intptr_t Handle() const override { return fd_; }
    // flock's lock belongs to the open file, which every copy of the descriptor shares:
    // unlocking through one copy frees it for all of them.
    void Release() override { ::flock(fd_, LOCK_UN); }

private:
    int fd_;
};

// Takes `fd` under an exclusive flock without waiting: Locked (the lock then owns fd),
// Busy or Failed (fd closed).
LockResult TakeLock(int fd) {
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r < 0 && errno == EINTR);
    if (r != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return {LockResult::Status::Busy, nullptr, {}};
        return {LockResult::Status::Failed, nullptr, posix::ErrorText(error)};
    }
    return {LockResult::Status::Locked, std::make_unique<PosixRunLock>(fd), {}};
}

// What the name leads to now is the file `fd` holds, through nothing another user made: a
// plain file of the user's, or a link of the user's (or the system's) to it.
enum class Naming { Same, Moved, Planted };

Naming NameLeadsTo(const std::string& path, int fd) {
    struct stat held {
    }, named{}, name{};
    if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 ||
        ::lstat(path.c_str(), &name) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
        return Naming::Moved;
    }
    const uid_t me = ::geteuid();
    if (held.st_uid != me) return Naming::Planted;
    if (S_ISLNK(name.st_mode) && name.st_uid != me && name.st_uid != 0) return Naming::Planted;
    return Naming::Same;
}

}  // namespace

// The directory itself is locked: every spelling of it meets the same lock, and nothing is
// left in it.
LockResult LockDirectory(const std::wstring& directory) {
    const std::string name = posix::NativeName(directory);
    if (name.empty()) return {LockResult::Status::NoDirectory, nullptr, {}};
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {LockResult::Status::NoDirectory, nullptr, {}};
        return {LockResult::Status::Failed, nullptr, posix::ErrorText(errno)};
    }
    return TakeLock(fd);
}

// The destination file itself is locked: every name of it (a link, a hard link, another
// case where the file system ignores case, a bind mount) leads to the one file the kernel
// locks, whatever the environment of the program that asks. A destination that is not
// there yet is made, empty, as ffmpeg would make it (also where a link of the user's
// leads), so that it is locked before ffmpeg opens it; a run that does not convert removes
// it as its own output. Pipes and devices are neither opened nor locked.
LockResult LockDestinationFile(const std::wstring& destination) {
    const std::string path = posix::NativeName(destination);
    if (path.empty()) return {LockResult::Status::NoDirectory, nullptr, {}};
    // A file made, removed or replaced by another run meanwhile: looked at again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        struct stat st {};
        int fd = -1;
        if (::stat(path.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) return {LockResult::Status::Locked, nullptr, {}};
            fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno == EACCES) {
                fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            }
            if (fd < 0 && errno == ENOENT) continue;
        } else if (errno == ENOENT) {
            // Exclusive, unless the name is a link that leads nowhere yet.
            const bool link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (link ? 0 : O_EXCL), 0666);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
                return {LockResult::Status::NoDirectory, nullptr, {}};
            }
        } else if (errno == ENOTDIR) {
            return {LockResult::Status::NoDirectory, nullptr, {}};
        }
        if (fd < 0) return {LockResult::Status::Failed, nullptr, posix::ErrorText(errno)};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return {LockResult::Status::Locked, nullptr, {}};
        }
        LockResult taken = TakeLock(fd);
        if (taken.status != LockResult::Status::Locked) return taken;
        // Checked on what was opened and locked, not on the name looked at before.
        switch (NameLeadsTo(path, static_cast<int>(taken.lock->Handle()))) {
            case Naming::Same:
                return taken;
            case Naming::Planted:
                return {LockResult::Status::Failed, nullptr, messages::kPlantedInPlace};
            case Naming::Moved:
                break;  // a lock on a file that no longer has the name locks nothing
        }
    }
    return {LockResult::Status::Busy, nullptr, {}};
}

}  // namespace vexlo
