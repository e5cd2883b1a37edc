// The locks a run holds on Linux: descriptors under an exclusive flock, which the
// converter inherits, so that a lock stays taken for as long as the converter runs, even
// after the program has ended, and goes with its last holder (nothing is left after a
// crash).
#pragma once

#include <string>
#include <utility>

#include "platform/process.h"

namespace vexlo::posix {

class PosixRunLock : public RunLock {
public:
    // With a `file`, a lock file of the program's own in `directory`: removed when its
    // last holder lets it go, and the directory with it once empty.
    explicit PosixRunLock(int fd, std::string directory = {}, std::string file = {})
        : fd_(fd), directory_(std::move(directory)), file_(std::move(file)) {}
    ~PosixRunLock() override;
    PosixRunLock(const PosixRunLock&) = delete;
    PosixRunLock& operator=(const PosixRunLock&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
    std::string directory_, file_;
};

// Takes `fd` under an exclusive flock without waiting: Locked (the lock then owns fd),
// Busy or Failed (fd closed).
LockResult TakeLock(int fd);

LockResult LockDestinationFile(const std::wstring& destination);

// $TMPDIR when it names a directory by an absolute path, as the other tools take it.
std::string TemporaryBase();

}  // namespace vexlo::posix
