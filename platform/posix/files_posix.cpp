#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/posix/native_name.h"

namespace vexlo {
namespace {

using posix::ErrorText;
using posix::NativeName;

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

private:
    int fd_;
};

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
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        return std::make_unique<PosixReadableFile>(fd);
    }

    WriteOutcome WriteNewFile(const std::wstring& path, std::string_view bytes) override {
        const std::string name = NativeName(path);
        const int fd = name.empty()
                           ? -1
                           : ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return {WriteResult::CannotCreate, ErrorText(name.empty() ? EINVAL : errno)};
        bool ok = WriteAll(fd, bytes);
        int error = ok ? 0 : errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok) return {WriteResult::Written, {}};
        ::unlink(name.c_str());
        return {WriteResult::CannotWrite, ErrorText(error)};
    }

    bool Remove(const std::wstring& path) override {
        const std::string name = NativeName(path);
        return !name.empty() && ::unlink(name.c_str()) == 0;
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
};

}  // namespace

FileSystem& NativeFiles() {
    static PosixFileSystem files;
    return files;
}

}  // namespace vexlo
