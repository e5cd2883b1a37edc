#include "platform/posix/run_lock_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "platform/posix/native_name.h"

namespace vexlo::posix {
namespace {

// Where a destination really is: its directory, known by identity, and its final name,
// so that every spelling of one file (relative parts, links to the directory, a link as
// the destination itself) meets the same lock.
struct Place {
    dev_t device;
    ino_t inode;
    std::string name;
};

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::optional<Place> PlaceOf(std::string path) {
    // ffmpeg writes where a link leads.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) break;
        std::string next(target, static_cast<std::size_t>(n));
        if (next.front() != '/') next.insert(0, DirectoryOf(path) + "/");
        path = std::move(next);
    }
    struct stat directory {};
    if (::stat(DirectoryOf(path).c_str(), &directory) != 0 || !S_ISDIR(directory.st_mode)) {
        return std::nullopt;
    }
    const std::size_t slash = path.rfind('/');
    return Place{directory.st_dev, directory.st_ino,
                 slash == std::string::npos ? path : path.substr(slash + 1)};
}

// FNV-1a: a name of any length as a short file name.
std::uint64_t HashOf(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string Hex(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return text;
}

// The user's own directory of lock files: in $XDG_RUNTIME_DIR, which is the user's alone
// and emptied at logout, else in the temporary directory. Another user could have made
// the name first in a shared /tmp: then it is not used, and the run is not started.
int OpenLockDirectory(std::string& name, std::wstring& error) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    const bool runtimeUsable = runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 &&
                               S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    name = (runtimeUsable ? std::string(runtime) : TemporaryBase()) + "/vexlo-locks-" +
           std::to_string(::geteuid());
    if (::mkdir(name.c_str(), 0700) != 0 && errno != EEXIST) {
        error = ErrorText(errno);
        return -1;
    }
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = ErrorText(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        error = DecodeName(name) + L" is not the user's alone";
        return -1;
    }
    return fd;
}

// Whether the name still leads to the file `fd` has open: a lock taken on a file that its
// last holder has removed meanwhile locks nothing.
bool StillNamed(int fd, const std::string& name) {
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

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

// A converter that runs on after the program has ended keeps its lock file; the next run
// into that destination takes it up again.
PosixRunLock::~PosixRunLock() {
    ::close(fd_);
    if (file_.empty()) return;
    // Still held (by the converter, or by a run that has just taken it): it stays. What
    // a stopped converter had started may hold it a moment longer, while it dies.
    const int fd = ::open(file_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    for (int attempt = 0; attempt < 25; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (StillNamed(fd, file_)) {
                (void)::unlink(file_.c_str());
                (void)::rmdir(directory_.c_str());
            }
            break;
        }
        ::usleep(2000);
    }
    ::close(fd);
}

LockResult LockDestinationFile(const std::wstring& destination) {
    const std::string path = NativeName(destination);
    const auto place = path.empty() ? std::nullopt : PlaceOf(path);
    if (!place) return {LockResult::Status::NoDirectory, nullptr, {}};
    std::string base = Hex(static_cast<std::uint64_t>(place->device));
    base.append("-").append(Hex(static_cast<std::uint64_t>(place->inode)));
    base.append("-").append(Hex(HashOf(place->name))).append(".lock");
    // A lock being removed by its last holder is busy for a moment, and then gone.
    for (int attempt = 0;; ++attempt) {
        std::string directory;
        std::wstring error;
        const int directoryFd = OpenLockDirectory(directory, error);
        if (directoryFd < 0) return {LockResult::Status::Failed, nullptr, error};
        const int fd =
            ::openat(directoryFd, base.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        const int openError = errno;
        ::close(directoryFd);
        std::string file = directory;
        file.append("/").append(base);
        if (fd < 0 && openError != ENOENT) {
            return {LockResult::Status::Failed, nullptr, ErrorText(openError)};
        }
        if (fd >= 0) {
            int r;
            do {
                r = ::flock(fd, LOCK_EX | LOCK_NB);
            } while (r < 0 && errno == EINTR);
            const int lockError = errno;
            if (r == 0 && StillNamed(fd, file)) {
                return {LockResult::Status::Locked,
                        std::make_unique<PosixRunLock>(fd, directory, file),
                        {}};
            }
            ::close(fd);
            if (r != 0 && lockError != EWOULDBLOCK) {
                return {LockResult::Status::Failed, nullptr, ErrorText(lockError)};
            }
        }
        if (attempt >= 20) return {LockResult::Status::Busy, nullptr, {}};
        ::usleep(2000);
    }
}

}  // namespace vexlo::posix
