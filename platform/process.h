// Starting the converter script in the background and learning how it ended.
// One implementation per platform (process_posix.cpp, process_win32.cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>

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
