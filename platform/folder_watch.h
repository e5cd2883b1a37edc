// A folder watched for the files that arrive in it: the system's notices of its names
// (inotify on Linux, ReadDirectoryChangesW on Windows) as typed facts, a wait that wakes on
// them, on a time asked for or on an interrupt, and what a watch needs of the folder
// besides. One implementation per platform (folder_watch_posix.cpp, folder_watch_win32.cpp).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace vexlo {

struct FolderChange {
    enum class Kind {
        Changed,       // a name was made, written to, closed or touched: look at it again
        ArrivedWhole,  // a name was renamed into the folder in one step
        Removed,       // a name is gone: removed, or renamed away
        Overflow,      // notices were lost: look at the whole folder again
        FolderGone,    // the folder itself was removed, renamed or unmounted
    };
    Kind kind = Kind::Changed;
    std::wstring name;  // a plain name in the folder; empty for Overflow and FolderGone
};

class FolderWatch {
public:
    virtual ~FolderWatch() = default;
    // Waits at most `timeout` for notices, and wakes at once at an interrupt (Ctrl-C, a
    // termination request): the changes seen, none when the time passed or at an interrupt.
    virtual std::vector<FolderChange> Wait(std::chrono::milliseconds timeout) = 0;
};

struct WatchStart {
    std::unique_ptr<FolderWatch> watch;  // empty when the folder cannot be watched
    bool missing = false;                // nothing of that name (or a folder on the way)
    std::wstring reason;                 // the system's words when it cannot be watched
};
WatchStart WatchFolder(const std::wstring& folder);

// Whether the system marks the file hidden (Windows' attribute); false where names alone
// say it (a leading dot).
bool HasHiddenMark(const std::wstring& path);

// Whether a writer still holds the file so that it cannot be opened with the writing of
// others refused (a sharing violation on Windows). False where the system has no such rule.
bool HeldByWriter(const std::wstring& path);

// Gives the file `from` the name `to`, in another folder of the same file system, only
// while nothing has that name: nothing is ever replaced. AnotherFileInPlace when `to` is
// taken; Failed with the system's words otherwise.
MoveOutcome MoveWithoutReplacing(const std::wstring& from, const std::wstring& to);

// Waits `timeout`, or until an interrupt: true at an interrupt.
bool WaitForInterrupt(std::chrono::milliseconds timeout);

}  // namespace vexlo
