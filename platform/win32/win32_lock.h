// The locks a run holds on Windows: lock files that no other opener may share, gone when
// their last handle closes. The converter inherits a copy, so that a lock stays taken while
// a conversion runs on after the program has ended.
#pragma once

#include <windows.h>

#include <string>

#include "platform/process.h"

namespace vexlo::win32 {

class Win32RunLock : public RunLock {
public:
    explicit Win32RunLock(HANDLE h) : h_(h) {}
    ~Win32RunLock() override { CloseHandle(h_); }
    Win32RunLock(const Win32RunLock&) = delete;
    Win32RunLock& operator=(const Win32RunLock&) = delete;
    HANDLE handle() const { return h_; }

private:
    HANDLE h_;
};

LockResult LockDestinationFile(const std::wstring& destination);

}  // namespace vexlo::win32
