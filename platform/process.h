// Starting the converter script in the background and learning how it ended.
// One implementation per platform (process_posix.cpp, process_win32.cpp).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/run_lock.h"

namespace vexlo {

// A limit of the system's that a start ran into, for the words to say what to do about it.
enum class SystemLimit {
    None,
    Processes,    // the user's processes (or threads) are as many as allowed
    Descriptors,  // the program's open files are as many as allowed
};

struct ConverterExit {
    // Signalled: ffmpeg was killed; ShellSignalled: the shell that runs the converter
    // script was killed, and whatever it had started was stopped with it. Unknown: the
    // converter ended, but its own status could not be learned (on Windows, when the
    // script's interpreter never started it); never a success. ShellNotStarted: the
    // script's shell could not be started (`reason`), so neither was ffmpeg.
    // ConverterNotStarted: the shell ended with `code` before ffmpeg ran, saying why:
    // `reason`, on its own standard error, or, after it has opened the converter log
    // (that it could not fork or find ffmpeg), as the log's last line.
    enum class Kind {
        Exited,
        Signalled,
        ShellSignalled,
        Unknown,
        ShellNotStarted,
        ConverterNotStarted
    };
    Kind kind = Kind::Exited;
    int code = 0;           // exit status, or the signal number
    std::wstring reason{};  // the system's or the shell's words, for the two NotStarted kinds
    SystemLimit limit = SystemLimit::None;  // for ShellNotStarted: the limit it ran into

    bool Succeeded() const { return kind == Kind::Exited && code == 0; }
    bool NeverStarted() const {
        return kind == Kind::ShellNotStarted || kind == Kind::ConverterNotStarted;
    }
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
    // The same as a handle the system signals once the converter has ended (on Windows,
    // the script's interpreter, which ends after ffmpeg), or null where there is none.
    virtual void* ExitHandle() const { return nullptr; }
    // Waits until the converter has ended or `deadline` has come; true when it has ended.
    // Without a way to wait for the end, it waits for the deadline and looks then.
    virtual bool WaitForExit(std::chrono::steady_clock::time_point deadline) {
        std::this_thread::sleep_until(deadline);
        return Poll().has_value();
    }
};

// Why a converter found in a folder of the search was not run.
enum class ConverterSkip {
    None,
    OwnedByAnotherUser,  // it, or a link on the way to it, belongs to another user
    OthersMayChange,     // users besides its owner, the user and the system may write it
    OthersMayReplace,    // another user may put another file in its place (`skippedVia`)
};

struct ConverterLocation {
    std::optional<std::wstring> path;  // absolute path of the converter program
    // The folders it was looked for in before the PATH, for the message.
    std::vector<std::wstring> searched;
    // A converter that was found but not taken, and why, for a line in the log pane.
    std::wstring skipped;
    ConverterSkip skippedWhy = ConverterSkip::None;
    std::wstring skippedVia;  // for OthersMayReplace: the folder or link that allows it
};

struct LaunchResult {
    // Why a launch failed besides the system's own reason; the core words it.
    enum class Refusal {
        None,                  // `error` holds the system's reason, if any
        ScriptReplaced,        // the script's name now leads to another file
        ScriptNameUnusable,    // the script's name cannot be given to the system
        FolderSpellsVariable,  // under wine `folder` spells `spelled`, which is expanded
        NoJobObject,           // the converter's job cannot be made (`error` says why)
        NotTiedToProgram,      // the converter cannot be tied to the program (`error`)
    };

    std::unique_ptr<ConverterRun> run;  // null when the launch failed
    std::wstring error;                 // the system's reason
    Refusal refusal = Refusal::None;
    std::wstring folder{};                  // the script's folder, for a refusal of it
    std::wstring spelled{};                 // the variable the folder's name spells ("%OS%")
    SystemLimit limit = SystemLimit::None;  // the limit the launch ran into, if any
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual ConverterLocation LocateConverter(const std::wstring& startDir) = 0;
    // Takes the work directory for one run; Busy while another run holds it.
    virtual LockResult LockWorkDirectory(const std::wstring& directory) = 0;
    // Takes the file a run writes, under whatever name it is reached; Busy while another
    // run writes it (a conversion from a command line or another window), NoDirectory when
    // its directory does not exist. It may make the file, empty, to lock it (Linux).
    virtual LockResult LockDestination(const std::wstring& destination) = 0;
    // Runs the script in the background, detached from the program's session; the
    // click that asks for it never waits for the conversion. Only the file `script`
    // identifies is run: a script whose name now leads elsewhere is refused. The script's
    // name reaches the Windows command interpreter between double quotes; a folder whose
    // name it cannot carry so is refused by the core before any script is written (its
    // quoting rule for the log, which lies beside the script, in converter_script.cpp). The
    // converter holds `locks` too (a null one is none), for as long as it runs, where the
    // system allows it.
    virtual LaunchResult Launch(const std::wstring& scriptPath, const FileIdentity& script,
                                const std::vector<RunLock*>& locks) = 0;
    // From now on, a converter ends with the program, however the program ends (also
    // killed outright): for the command line, whose converters are never left to finish.
    // The window's are not tied, so that a user may let a conversion finish after closing
    // it. On Linux the tie is to the thread that launched: a thread that launches a tied
    // converter waits for its end (the command line's workers do).
    virtual void TieConvertersToProgram() {}
};

}  // namespace vexlo
