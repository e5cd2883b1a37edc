#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/destination_lock.h"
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

// The destination file itself is locked: every name of it (a link, a hard link, another
// case where the file system ignores case, a bind mount) leads to the one file the kernel
// locks, whatever the environment of the program that asks.
class PosixDestinationSteps final : public DestinationSteps {
public:
    explicit PosixDestinationSteps(std::string path) : path_(std::move(path)) {}
    ~PosixDestinationSteps() override {
        if (fd_ >= 0) ::close(fd_);
    }
    PosixDestinationSteps(const PosixDestinationSteps&) = delete;
    PosixDestinationSteps& operator=(const PosixDestinationSteps&) = delete;

    // A destination that is not there yet is made, empty, as ffmpeg would make it (also
    // where a link of the user's leads). Pipes and devices are neither opened nor locked.
    Opened Open(std::wstring& error) override {
        struct stat st {};
        int fd = -1;
        if (::stat(path_.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) return Opened::NotAFile;
            fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno == EACCES) {
                fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            }
            if (fd < 0 && errno == ENOENT) return Opened::Gone;
        } else if (errno == ENOENT) {
            // Exclusive, unless the name is a link that leads nowhere yet.
            const bool link = ::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
            fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (link ? 0 : O_EXCL), 0666);
            if (fd < 0 && errno == EEXIST) return Opened::Gone;
            if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return Opened::NoDirectory;
        } else if (errno == ENOTDIR) {
            return Opened::NoDirectory;
        }
        if (fd < 0) {
            error = posix::ErrorText(errno);
            return Opened::Failed;
        }
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return Opened::NotAFile;
        }
        fd_ = fd;
        return Opened::File;
    }

    LockResult Lock() override {
        const int fd = fd_;
        fd_ = -1;
        return TakeLock(fd);
    }

    // A plain file of the user's, or a link of the user's (or the system's) to it.
    Naming NameLeadsTo(const RunLock& lock) override {
        const int fd = static_cast<int>(lock.Handle());
        struct stat held {
        }, named{}, name{};
        if (::fstat(fd, &held) != 0 || ::stat(path_.c_str(), &named) != 0 ||
            ::lstat(path_.c_str(), &name) != 0 || held.st_dev != named.st_dev ||
            held.st_ino != named.st_ino) {
            return Naming::Moved;
        }
        const uid_t me = ::geteuid();
        if (held.st_uid != me) return Naming::Planted;
        if (S_ISLNK(name.st_mode) && name.st_uid != me && name.st_uid != 0) return Naming::Planted;
        return Naming::Same;
    }

private:
    std::string path_;
    int fd_ = -1;
};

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

// A destination not there yet is made so that it is locked before ffmpeg opens it; a run
// that does not convert removes it as its own output.
LockResult LockDestinationFile(const std::wstring& destination) {
    const std::string path = posix::NativeName(destination);
    if (path.empty()) return {LockResult::Status::NoDirectory, nullptr, {}};
    PosixDestinationSteps steps(path);
    return LockDestinationBy(steps);
}

}  // namespace vexlo
