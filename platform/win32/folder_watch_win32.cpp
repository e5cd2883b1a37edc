// ReadDirectoryChangesW on the folder, overlapped: its event and the interrupt's are waited
// on together, so an idle watch sleeps in the kernel until a name changes, its time comes
// or Ctrl-C. A file still open by a writer that shares no writing is a fact of its own here:
// a copy in progress holds its destination that way.
#include <windows.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstring>

#include "platform/folder_watch.h"
#include "platform/terminal.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_text.h"

namespace vexlo {
namespace {

// Names appearing, being removed or renamed, and changes of size, write time or attributes.
// Changes to folder names inside are not asked for.
constexpr DWORD kNotices = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                           FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_ATTRIBUTES;

// Brings the timeout into the wait's range: a negative one becomes 0, a plain poll, and one at or
// above INFINITE becomes INFINITE - 1, so a long timeout never turns into an endless wait. 5000 ms
// stays 5000.
DWORD Milliseconds(std::chrono::milliseconds timeout) {
    if (timeout.count() < 0) return 0;
    return timeout.count() >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(timeout.count());
}

// At most one read is outstanding, and pending_ tells whether it is. While it is, the kernel
// writes into buffer_ and overlapped_, so neither may be reused or freed until it completes.
class DirectoryWatch final : public FolderWatch {
public:
    DirectoryWatch(HANDLE folder, HANDLE event) : folder_(folder), event_(event) {}
    // A pending read is cancelled and then waited for, so the kernel is done with buffer_ and
    // overlapped_ before they are destroyed.
    ~DirectoryWatch() override {
        if (pending_) {
            CancelIoEx(folder_.get(), &overlapped_);
            DWORD bytes = 0;
            GetOverlappedResult(folder_.get(), &overlapped_, &bytes, TRUE);
        }
    }
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    // Each read starts from a fresh OVERLAPPED tied to the event. The subtree flag is FALSE, so
    // only names directly in the folder are reported.
    bool Arm() {
        overlapped_ = {};
        overlapped_.hEvent = event_.get();
        pending_ =
            ReadDirectoryChangesW(folder_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()),
                                  FALSE, kNotices, nullptr, &overlapped_, nullptr) != 0;
        return pending_;
    }

    std::vector<FolderChange> Wait(std::chrono::milliseconds timeout) override {
        using Kind = FolderChange::Kind;
        // A read that cannot be started is taken to mean the folder is gone, and this is reported
        // on every call while it stays so.
        if (!pending_ && !Arm()) return {{Kind::FolderGone, {}}};
        std::array<HANDLE, 2> handles{event_.get(), static_cast<HANDLE>(InterruptEvent())};
        // Without an interrupt event, only the watch's own event is waited on.
        const DWORD count = handles[1] ? 2 : 1;
        const DWORD woke =
            WaitForMultipleObjects(count, handles.data(), FALSE, Milliseconds(timeout));
        // A timeout, an interrupt or a failed wait gives no changes, and the read stays pending
        // for the next call.
        if (woke != WAIT_OBJECT_0) return {};
        DWORD bytes = 0;
        // The event is already signalled, so the result is taken without waiting.
        const bool done = GetOverlappedResult(folder_.get(), &overlapped_, &bytes, FALSE) != 0;
        pending_ = false;
        if (!done) {
            // Too many notices for the buffer, or the folder removed under the watch.
            const DWORD error = GetLastError();
            if (error == ERROR_NOTIFY_ENUM_DIR) return Rearmed({{Kind::Overflow, {}}});
            return {{Kind::FolderGone, {}}};
        }
        // A read that succeeds with no bytes carried no notices, so the changes are unknown and
        // are reported as an overflow.
        if (bytes == 0) return Rearmed({{Kind::Overflow, {}}});
        // Parse runs before Rearmed is called, so the buffer is read before the next read reuses
        // it.
        return Rearmed(Parse(bytes));
    }

private:
    // Starts the next read once the changes are taken. If it cannot start, FolderGone is added
    // after them.
    std::vector<FolderChange> Rearmed(std::vector<FolderChange> changes) {
        if (!Arm()) changes.push_back({FolderChange::Kind::FolderGone, {}});
        return changes;
    }

    std::vector<FolderChange> Parse(DWORD bytes) const {
        using Kind = FolderChange::Kind;
        std::vector<FolderChange> changes;
        // The records are copied out piece by piece instead of being read in place. Each name is
        // not null-terminated and its length is given in bytes.
        for (std::size_t at = 0; at < bytes;) {
            FILE_NOTIFY_INFORMATION notice{};
            std::memcpy(&notice, buffer_.data() + at, offsetof(FILE_NOTIFY_INFORMATION, FileName));
            // For example, a FileNameLength of 10 gives a 5-character name, relative to the
            // watched folder.
            std::wstring name(notice.FileNameLength / sizeof(wchar_t), L'\0');
            std::memcpy(name.data(),
                        buffer_.data() + at + offsetof(FILE_NOTIFY_INFORMATION, FileName),
                        notice.FileNameLength);
            switch (notice.Action) {
                // Only a name that arrives by rename counts as arriving whole. A name created in
                // place falls to the default case, like any other change.
                case FILE_ACTION_RENAMED_NEW_NAME:
                    changes.push_back({Kind::ArrivedWhole, std::move(name)});
                    break;
                case FILE_ACTION_REMOVED:
                case FILE_ACTION_RENAMED_OLD_NAME:
                    changes.push_back({Kind::Removed, std::move(name)});
                    break;
                default:
                    changes.push_back({Kind::Changed, std::move(name)});
                    break;
            }
            // An offset of zero marks the last record.
            if (notice.NextEntryOffset == 0) break;
            at += notice.NextEntryOffset;
        }
        return changes;
    }

    win32::Handle folder_;
    win32::Handle event_;
    OVERLAPPED overlapped_{};
    bool pending_ = false;
    // 64 KiB, aligned to DWORD for the records the system writes there.
    alignas(DWORD) std::array<BYTE, 65536> buffer_{};
};

}  // namespace

WatchStart WatchFolder(const std::wstring& folder) {
    HANDLE opened = CreateFileW(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // The second field tells whether the folder was missing, as distinct from other failures.
        return {nullptr, error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND,
                win32::ErrorText(error)};
    }
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event) {
        const DWORD error = GetLastError();
        // No watch owns the folder handle yet, so it is closed here. Once the watch exists, its
        // handles close with it.
        CloseHandle(opened);
        return {nullptr, false, win32::ErrorText(error)};
    }
    auto watch = std::make_unique<DirectoryWatch>(opened, event);
    // If the first read cannot start, the watch is destroyed with nothing pending, so its
    // destructor cancels nothing.
    if (!watch->Arm()) return {nullptr, false, win32::ErrorText(GetLastError())};
    return {std::move(watch), false, {}};
}

bool HasHiddenMark(const std::wstring& path) {
    // A path whose attributes cannot be read counts as not hidden.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

bool HeldByWriter(const std::wstring& path) {
    // Refusing others' writing fails while a writer has it open: a copy still under way.
    const win32::Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Only a sharing violation counts. Any other failure, such as a missing file or denied access,
    // counts as not held. A successful open is closed at once.
    return !file.valid() && GetLastError() == ERROR_SHARING_VIOLATION;
}

MoveOutcome MoveWithoutReplacing(const std::wstring& from, const std::wstring& to) {
    // Flags 0: an existing destination is not replaced and the file is not copied across volumes.
    // A name already taken is reported apart from other failures.
    if (MoveFileExW(from.c_str(), to.c_str(), 0)) return {};
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        return {MoveOutcome::Result::AnotherFileInPlace, {}};
    }
    return {MoveOutcome::Result::Failed, win32::ErrorText(error)};
}

// Waits until the timeout ends or the interrupt event fires, or sleeps for the whole timeout when
// there is no such event, and then reports whether an interrupt came.
bool WaitForInterrupt(std::chrono::milliseconds timeout) {
    if (HANDLE interrupt = static_cast<HANDLE>(InterruptEvent())) {
        WaitForSingleObject(interrupt, Milliseconds(timeout));
    } else {
        Sleep(Milliseconds(timeout));
    }
    return Interrupted();
}

}  // namespace vexlo
