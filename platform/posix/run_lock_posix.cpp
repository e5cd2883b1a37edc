#include "platform/posix/run_lock_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/posix/native_name.h"

namespace vexlo::posix {

LockResult TakeLock(int fd) {
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r < 0 && errno == EINTR);
    if (r != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return {LockResult::Status::Busy, nullptr, {}};
        return {LockResult::Status::Failed, nullptr, ErrorText(error)};
    }
    return {LockResult::Status::Locked, std::make_unique<PosixRunLock>(fd), {}};
}

// The destination file itself is locked: every name of it (a link, a hard link, another
// case where the file system ignores case, a bind mount) leads to the one file the kernel
// locks, whatever the environment of the program that asks. A destination that is not
// there yet is made, empty, as ffmpeg would make it, so that it is locked before ffmpeg
// opens it; a run that does not convert removes it as its own output. Pipes and devices
// are neither opened nor locked.
LockResult LockDestinationFile(const std::wstring& destination) {
    const std::string path = NativeName(destination);
    if (path.empty()) return {LockResult::Status::NoDirectory, nullptr, {}};
    const auto nothingToLock = [] { return LockResult{LockResult::Status::Locked, nullptr, {}}; };
    // A file made or removed by another run meanwhile: looked at again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        struct stat st {};
        int fd = -1;
        if (::stat(path.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) return nothingToLock();
            fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno == EACCES)
                fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT) continue;
        } else if (errno == ENOENT) {
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) {
                // A link that leads nowhere yet: ffmpeg makes the file it names.
                if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return nothingToLock();
                continue;
            }
            if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
                return {LockResult::Status::NoDirectory, nullptr, {}};
            }
        } else if (errno == ENOTDIR) {
            return {LockResult::Status::NoDirectory, nullptr, {}};
        }
        if (fd < 0) return {LockResult::Status::Failed, nullptr, ErrorText(errno)};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nothingToLock();
        }
        return TakeLock(fd);
    }
    return {LockResult::Status::Busy, nullptr, {}};
}

}  // namespace vexlo::posix
