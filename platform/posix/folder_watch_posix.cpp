// inotify on the folder: one descriptor, waited on with the interrupt's in one poll, so an
// idle watch sleeps in the kernel until a name changes, its time comes or Ctrl-C.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/folder_watch.h"
#include "platform/posix/native_name.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

// Made, written to, closed after writing or touched: a file still arriving, or done.
constexpr std::uint32_t kChanged = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;
// The watched folder itself was deleted or moved away, its watch was dropped, or its file system
// was unmounted.
constexpr std::uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

// A negative timeout becomes 0, so poll returns at once, and a long one is clamped to INT_MAX. The
// -1 that would make poll wait forever is never returned.
int Milliseconds(std::chrono::milliseconds timeout) {
    if (timeout.count() < 0) return 0;
    return timeout.count() > INT_MAX ? INT_MAX : static_cast<int>(timeout.count());
}

// Owns the inotify descriptor and closes it on destruction. Copying is deleted so that only one
// object ever closes it.
class InotifyWatch final : public FolderWatch {
public:
    explicit InotifyWatch(int fd) : fd_(fd) {}
    ~InotifyWatch() override { ::close(fd_); }
    InotifyWatch(const InotifyWatch&) = delete;
    InotifyWatch& operator=(const InotifyWatch&) = delete;

    std::vector<FolderChange> Wait(std::chrono::milliseconds timeout) override {
        std::array<pollfd, 2> waits{{{fd_, POLLIN, 0}, {InterruptDescriptor(), POLLIN, 0}}};
        // When there is no interrupt descriptor, only the inotify entry is polled.
        const nfds_t count = waits[1].fd >= 0 ? 2 : 1;
        const int ready = ::poll(waits.data(), count, Milliseconds(timeout));
        // A timeout or a failed poll gives no changes. So does a pending interrupt, even when
        // events are also waiting.
        if (ready <= 0 || (count == 2 && (waits[1].revents & POLLIN) != 0)) return {};
        return Read();
    }

private:
    // The descriptor is non-blocking, so the loop reads until read returns no data, draining every
    // event already queued.
    std::vector<FolderChange> Read() {
        std::vector<FolderChange> changes;
        alignas(inotify_event) std::array<char, 16384> buffer{};
        for (;;) {
            const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                // Each record is the header followed by len bytes of padded name, so the next
                // record starts past both.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                Add(*event, changes);
            }
        }
        return changes;
    }

    // The order of the checks matters: an overflow wins, then the folder's own loss. An event
    // without a name is dropped. A move into the folder is reported as a whole arrival before any
    // plain change is considered.
    static void Add(const inotify_event& event, std::vector<FolderChange>& changes) {
        using Kind = FolderChange::Kind;
        if ((event.mask & IN_Q_OVERFLOW) != 0) return changes.push_back({Kind::Overflow, {}});
        if ((event.mask & kGone) != 0) return changes.push_back({Kind::FolderGone, {}});
        if (event.len == 0) return;
        std::wstring name = posix::DecodeName(event.name);
        if ((event.mask & IN_MOVED_TO) != 0) {
            changes.push_back({Kind::ArrivedWhole, std::move(name)});
        } else if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
            changes.push_back({Kind::Removed, std::move(name)});
        } else if ((event.mask & kChanged) != 0) {
            changes.push_back({Kind::Changed, std::move(name)});
        }
    }

    int fd_;
};

}  // namespace

WatchStart WatchFolder(const std::wstring& folder) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return {nullptr, false, posix::ErrorText(errno)};
    const std::string name = posix::NativeName(folder);
    // IN_ONLYDIR makes a path that is not a folder fail here.
    if (::inotify_add_watch(fd, name.c_str(),
                            kChanged | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF |
                                IN_MOVE_SELF | IN_ONLYDIR) < 0) {
        const int error = errno;
        ::close(fd);
        // The flag is true only when the folder is missing (ENOENT).
        return {nullptr, error == ENOENT, posix::ErrorText(error)};
    }
    return {std::make_unique<InotifyWatch>(fd), false, {}};
}

// On this platform no name carries a hidden mark and no file is reported as held by a writer.
bool HasHiddenMark(const std::wstring&) { return false; }

bool HeldByWriter(const std::wstring&) { return false; }

MoveOutcome MoveWithoutReplacing(const std::wstring& from, const std::wstring& to) {
    // RENAME_NOREPLACE makes the rename fail with EEXIST when `to` exists, which is reported as
    // AnotherFileInPlace. On success a default MoveOutcome is returned.
    if (::renameat2(AT_FDCWD, posix::NativeName(from).c_str(), AT_FDCWD,
                    posix::NativeName(to).c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    const int error = errno;
    if (error == EEXIST) return {MoveOutcome::Result::AnotherFileInPlace, {}};
    return {MoveOutcome::Result::Failed, posix::ErrorText(error)};
}

bool WaitForInterrupt(std::chrono::milliseconds timeout) {
    pollfd wait{InterruptDescriptor(), POLLIN, 0};
    ::poll(&wait, wait.fd >= 0 ? 1 : 0, Milliseconds(timeout));
    return Interrupted();
}

}  // namespace vexlo
