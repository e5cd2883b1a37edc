// The locks a run holds on its work directory and its destination. The converter holds a
// copy of each, so that a lock stays taken for as long as a conversion runs, even after the
// program has ended, and goes with its last holder (nothing is left after a crash).
// One implementation per platform (run_lock_posix.cpp, run_lock_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vexlo {

// A work directory or a destination taken by one run: no other conversion may use it while
// the program or the converter it started still holds it.
class RunLock {
public:
    static constexpr std::intptr_t kNoHandle = -1;

    virtual ~RunLock() = default;
    // The system's handle of the lock, of which the converter inherits a copy: a descriptor
    // on Linux, a HANDLE on Windows; kNoHandle for a lock the system does not hold.
    virtual std::intptr_t Handle() const { return kNoHandle; }
    // The run is over and its converter has ended: the lock goes now, also where a copy of
    // its handle is still held elsewhere (on Linux, a child another thread is starting
    // holds copies of every descriptor until it runs its program). Dropping the lock
    // without this leaves it to the converter, when one runs on.
    virtual void Release() {}
};

struct LockResult {
    enum class Status { Locked, Busy, NoDirectory, Failed };
    // Why a lock Failed where the system gave no reason.
    enum class Refusal {
        None,
        PlantedInPlace,  // another user's file or link took the name before it was locked
        NamesAStream,    // on Windows the name ("out.ts:x.ts") is a hidden stream of another file
        NamesADevice,    // on Windows the name ("LPT1.ts", "PRN.ts") is a device's, not a file's
    };
    Status status = Status::Failed;
    std::unique_ptr<RunLock> lock;  // for Locked
    std::wstring error;             // the system's words, for Failed
    Refusal refusal = Refusal::None;
};

// Takes a work directory; Busy while another run holds it.
LockResult LockDirectory(const std::wstring& directory);

// Takes the file a run writes, under whatever name it is reached; Busy while another run
// writes it, NoDirectory when its directory does not exist. It may make the file, empty,
// to lock it (Linux).
LockResult LockDestinationFile(const std::wstring& destination);

}  // namespace vexlo
