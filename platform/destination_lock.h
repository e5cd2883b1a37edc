// How a destination's lock is taken, written once (destination_lock.cpp) over the steps
// each system takes its own way (run_lock_posix.cpp, run_lock_win32.cpp): open what the
// name leads to, lock that file, then check that the name still leads to it, through
// nothing another user made; a file made, removed or replaced meanwhile is looked at again.
#pragma once

#include <string>

#include "platform/run_lock.h"

namespace vexlo {

// The steps on one destination. An object holds what one step opened for the next.
class DestinationSteps {
public:
    enum class Opened {
        File,         // a plain file, open, to be locked
        NotAFile,     // a device, a pipe or a folder: nothing is locked
        Gone,         // made, removed or replaced by another run meanwhile
        NoDirectory,  // its folder is not there
        Planted,      // another user's link in the destination's place
        Failed,       // the system's words in `error`
    };
    enum class Naming {
        Same,     // the name leads to the locked file
        Moved,    // the name leads elsewhere now: the lock locks nothing
        Planted,  // another user's file, or a link of theirs on the way
    };

    virtual ~DestinationSteps() = default;
    // Opens what the name leads to, making it, empty, where nothing is there yet.
    virtual Opened Open(std::wstring& error) = 0;
    // Takes the lock of the file opened: Locked, Busy or Failed.
    virtual LockResult Lock() = 0;
    // Checked on what was opened and locked, not on the name looked at before.
    virtual Naming NameLeadsTo(const RunLock& lock) = 0;
};

LockResult LockDestinationBy(DestinationSteps& steps);

}  // namespace vexlo
