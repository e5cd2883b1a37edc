// The locks a run holds on Linux: descriptors under an exclusive flock, which the
// converter inherits, so that a lock stays taken for as long as the converter runs, even
// after the program has ended, and goes with its last holder (nothing is left after a
// crash).
#pragma once

#include <unistd.h>

#include <string>

#include "platform/process.h"

namespace vexlo::posix {

class PosixRunLock : public RunLock {
public:
    explicit PosixRunLock(int fd) : fd_(fd) {}
    ~PosixRunLock() override { ::close(fd_); }
    PosixRunLock(const PosixRunLock&) = delete;
    PosixRunLock& operator=(const PosixRunLock&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Takes `fd` under an exclusive flock without waiting: Locked (the lock then owns fd),
// Busy or Failed (fd closed).
LockResult TakeLock(int fd);

LockResult LockDestinationFile(const std::wstring& destination);

}  // namespace vexlo::posix
