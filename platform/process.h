// Starting the converter script in the background and learning how it ended.
// One implementation per platform (process_posix.cpp, process_win32.cpp).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace vexlo {

struct ConverterExit {
    // Unknown: the converter ended, but its own status could not be learned (on Windows,
    // when the script's interpreter never started it); never a success.
    enum class Kind { Exited, Signalled, Unknown };
    Kind kind = Kind::Exited;
    int code = 0;  // exit status, or the signal number

    bool Succeeded() const { return kind == Kind::Exited && code == 0; }
};

// The running converter script. Dropping the handle neither waits for nor stops it:
// a conversion goes on when the program closes.
class ConverterRun {
public:
    virtual ~ConverterRun() = default;
    // Never blocks; empty while the converter is still running.
    virtual std::optional<ConverterExit> Poll() = 0;
    // Ends the converter and everything it started, and waits until it has gone.
    virtual void Stop() = 0;

    // A descriptor that becomes readable once the converter has ended, for an event loop
    // to wake on (a pidfd on Linux); -1 where the system gives none.
    virtual int ExitDescriptor() const { return -1; }
    // Waits until the converter has ended or `deadline` has come; true when it has ended.
    // Without a way to wait for the end, it waits for the deadline and looks then.
    virtual bool WaitForExit(std::chrono::steady_clock::time_point deadline) {
        std::this_thread::sleep_until(deadline);
        return Poll().has_value();
    }
};

struct ConverterLocation {
    std::optional<std::wstring> path;  // absolute path of the converter program
    std::wstring searched;             // where it was looked for, for the message
};

struct LaunchResult {
    std::unique_ptr<ConverterRun> run;  // null when the launch failed
    std::wstring error;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual ConverterLocation LocateConverter(const std::wstring& startDir) = 0;
    // Runs the script in the background, detached from the program's session; the
    // click that asks for it never waits for the conversion.
    virtual LaunchResult Launch(const std::wstring& scriptPath) = 0;
};

}  // namespace vexlo
