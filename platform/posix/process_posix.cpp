#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/converter_search.h"
#include "platform/posix/live_converters.h"
#include "platform/posix/native_name.h"
#include "platform/process.h"
#include "platform/terminal.h"

extern char** environ;

namespace vexlo {

namespace posix {
namespace {
// Lock-free slots, so that a signal handler may read them while a thread changes them.
std::array<std::atomic<pid_t>, 256> g_live{};
static_assert(std::atomic<pid_t>::is_always_lock_free);
}  // namespace

void TrackConverter(pid_t shell) {
    for (auto& slot : g_live) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, shell)) return;
    }
}

void UntrackConverter(pid_t shell) {
    for (auto& slot : g_live) {
        pid_t mine = shell;
        if (slot.compare_exchange_strong(mine, 0)) return;
    }
}

void SignalConvertersNow(int signal) noexcept {
    for (auto& slot : g_live) {
        const pid_t shell = slot.load();
        if (shell > 0) ::kill(-shell, signal);
    }
}
}  // namespace posix

namespace {

// A descriptor that the spawned shell receives as one of its numbers from 3 up: a copy, so
// that the original keeps its close-on-exec flag, numbered at `above` or higher, past every
// number handed on, so that handing one on never replaces another still to be handed on
// (nor is it handed on as itself, which would keep its close-on-exec flag).
class InheritedFd {
public:
    InheritedFd(int fd, int above) : fd_(fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, above)) {
        // A number at or past the descriptor limit is refused as an invalid argument: the
        // limit is what stands in the way.
        if (fd_ < 0 && errno == EINVAL) errno = EMFILE;
    }
    ~InheritedFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    InheritedFd(const InheritedFd&) = delete;
    InheritedFd& operator=(const InheritedFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A pipe whose writing end the spawned side receives (numbered as InheritedFd numbers it)
// and whose reading end stays the program's: closed with the pipe unless it is taken.
class HandedPipe {
public:
    explicit HandedPipe(int above) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            error_ = errno;
            return;
        }
        read_ = ends[0];
        write_ = std::make_unique<InheritedFd>(ends[1], above);
        if (write_->get() < 0) error_ = errno;
        ::close(ends[1]);
    }
    ~HandedPipe() {
        if (read_ >= 0) ::close(read_);
    }
    HandedPipe(const HandedPipe&) = delete;
    HandedPipe& operator=(const HandedPipe&) = delete;
    int error() const { return error_; }  // 0 once both ends are there
    int WriteEnd() const { return write_ ? write_->get() : -1; }
    int TakeReadEnd() { return std::exchange(read_, -1); }

private:
    int read_ = -1;
    std::unique_ptr<InheritedFd> write_;
    int error_ = 0;
};

// A converter tied to the program: the kernel sends this signal to its guard when the
// launching thread ends (the program killed outright included), and the guard kills the
// converter's whole process group, itself with it. The shell alone would not do: its
// children (ffmpeg) keep running when it is killed, and the tie is not inherited by them.
constexpr int kProgramGoneSignal = SIGUSR1;
// Where the shell reads the script from.
constexpr int kScriptFd = 3;

void KillOwnGroup(int) { ::kill(0, SIGKILL); }

// The limit an error number of a start (fork, a pipe, a file opened) says was reached.
SystemLimit LimitOf(int error) {
    if (error == EAGAIN) return SystemLimit::Processes;
    if (error == EMFILE || error == ENFILE) return SystemLimit::Descriptors;
    return SystemLimit::None;
}

LaunchResult NotLaunched(int error) {
    return {nullptr, posix::ErrorText(error), LaunchResult::Refusal::None, {}, {}, LimitOf(error)};
}

// The guard's own failure to start the shell, told to the program as the error number on
// `report` (a pipe), so that it is not taken for ffmpeg's status.
[[noreturn]] void GuardFailed(int report) {
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(report, &error, sizeof error);
    ::_exit(127);
}

// The guard, leading its session, takes a terminal of its own that nothing reads or writes:
// when the guard ends, however it ends (killed outright too, where it cannot stop anything
// itself), the system hangs the terminal up and sends SIGHUP to its foreground group, the
// shell and ffmpeg. Only the guard holds the terminal's master side. Without terminals
// (no /dev/ptmx) the converter goes on without this, as it did.
void HoldTerminal() {
    const int master = ::open("/dev/ptmx", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return;
    int unlock = 0;
    const int terminal = ::ioctl(master, TIOCSPTLCK, &unlock) == 0
                             ? ::ioctl(master, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC)
                             : -1;
    if (terminal < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0) ::close(master);
    if (terminal >= 0) ::close(terminal);
}

// Runs in the child of fork(): only async-signal-safe calls, nothing allocated. `report`
// and `said` are numbered past every target, as the copies in `fds` are.
[[noreturn]] void GuardConverter(pid_t program, const std::vector<int>& fds, int said, int report,
                                 char* const argv[]) {
    // Signals stay blocked (since before the fork) until the program's handlers are gone.
    ::setsid();
    // The program's own handlers have no business here, nor in the shell.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) ::sigaction(s, &action, nullptr);
    action.sa_handler = KillOwnGroup;
    ::sigaction(kProgramGoneSignal, &action, nullptr);
    ::prctl(PR_SET_PDEATHSIG, kProgramGoneSignal);
    // The program may have ended before the tie was made: then nothing is started.
    if (::getppid() != program) ::_exit(127);
    // Nothing reads the converter's terminal: its messages go to the converter log.
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) GuardFailed(report);
    // The copies in `fds` are numbered past every target (InheritedFd), so no dup2 here
    // replaces one still to be handed on; a converter without its locks never starts.
    for (int target = 0; target < 2; ++target) {
        if (::dup2(null, target) != target) GuardFailed(report);
    }
    if (::dup2(said, 2) != 2) GuardFailed(report);
    int target = kScriptFd;
    for (int fd : fds) {
        if (::dup2(fd, target) != target) GuardFailed(report);
        ++target;
    }
    // The report stays the guard's, next after them; the shell does not receive it.
    if (report != target && ::dup3(report, target, O_CLOEXEC) != target) GuardFailed(report);
    report = target++;
    // Everything else the program had open (other runs' locks) stays with the program.
    if (::syscall(SYS_close_range, target, ~0U, 0) != 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        for (rlim_t fd = static_cast<rlim_t>(target); fd < limit.rlim_cur; ++fd) {
            ::close(static_cast<int>(fd));
        }
    }
    HoldTerminal();
    const pid_t shell = ::fork();
    if (shell < 0) GuardFailed(report);
    if (shell == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve("/bin/sh", argv, environ);
        GuardFailed(report);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int status = 0;
    while (::waitpid(shell, &status, 0) < 0) {
        if (errno != EINTR) ::_exit(127);
    }
    // The guard ends as the shell ended, so that the program learns the same as untied.
    if (WIFSIGNALED(status)) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::kill(::getpid(), WTERMSIG(status));
        ::_exit(128 + WTERMSIG(status));
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

// The script's shell reports a converter killed by signal N as the status 128 + N.
constexpr int kShellSignalBase = 128;
constexpr int kLastSignal = 64;

ConverterExit FromShellCode(int code) {
    if (code > kShellSignalBase && code <= kShellSignalBase + kLastSignal) {
        return ConverterExit{ConverterExit::Kind::Signalled, code - kShellSignalBase};
    }
    return ConverterExit{ConverterExit::Kind::Exited, code};
}

std::optional<ConverterExit> ExitFromStatus(int status) {
    if (WIFEXITED(status)) return FromShellCode(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        return ConverterExit{ConverterExit::Kind::ShellSignalled, WTERMSIG(status)};
    }
    return std::nullopt;
}

std::optional<ConverterExit> ExitFromInfo(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) return FromShellCode(info.si_status);
    if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) {
        return ConverterExit{ConverterExit::Kind::ShellSignalled, info.si_status};
    }
    return std::nullopt;
}

// What the script's shell wrote on its own standard error, read once it has ended: its
// last line. ffmpeg's messages go to the converter log, so anything here is the shell's
// own, saying why ffmpeg did not start before the log was its standard error (it could not
// open the log, say); what it says after that goes to the log.
std::optional<std::wstring> ShellSaid(int said) {
    if (said < 0) return std::nullopt;
    std::string text;
    char buffer[1024];
    ssize_t n = 0;
    while (text.size() < 4 * sizeof buffer && (n = ::read(said, buffer, sizeof buffer)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const auto lineStart = text.rfind('\n');
    const std::string line = lineStart == std::string::npos ? text : text.substr(lineStart + 1);
    if (line.empty()) return std::nullopt;
    return posix::DecodeName(line);
}

// The script runs under /bin/sh in a session of its own (led by the shell, or by its guard
// when tied to the program), so the converter survives the window and can be stopped as
// one process group. The command
// line's stop kills that group from its signal handler (live_converters.h).
class PosixConverterRun : public ConverterRun {
public:
    // The pidfd lets a loop sleep until the converter ends instead of polling for it;
    // a kernel without pidfds leaves -1, and the timers' polling still finds the end.
    // `said`: the shell's own standard error; `report`: where a guard tells that it could
    // not start the shell (-1 for none).
    PosixConverterRun(pid_t pid, int said, int report = -1)
        : pid_(pid),
          exitFd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))),
          said_(said),
          report_(report) {
        posix::TrackConverter(pid_);
    }
    ~PosixConverterRun() override {
        if (!exit_) posix::UntrackConverter(pid_);
        if (exitFd_ >= 0) ::close(exitFd_);
        if (said_ >= 0) ::close(said_);
        if (report_ >= 0) ::close(report_);
    }
    PosixConverterRun(const PosixConverterRun&) = delete;
    PosixConverterRun& operator=(const PosixConverterRun&) = delete;

    int ExitDescriptor() const override { return exitFd_; }

    // Without a pidfd (an older kernel) the deadline, or a request to stop, ends the wait.
    bool WaitForExit(std::chrono::steady_clock::time_point deadline) override {
        for (;;) {
            if (Poll()) return true;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            // A request to stop ends the wait at once, also one that came just before it.
            // poll passes over a descriptor of -1: with neither, it waits for the deadline.
            pollfd watched[2] = {{exitFd_, POLLIN, 0}, {InterruptDescriptor(), POLLIN, 0}};
            const int n = ::poll(watched, 2, static_cast<int>(left.count()));
            if (n < 0 || (watched[1].revents & POLLIN) != 0) return Poll().has_value();
        }
    }

    std::optional<ConverterExit> Poll() override {
        if (!exit_) {
            // Looked at without collecting it: while the shell is not collected, its
            // process group cannot be taken by another program, and what it started
            // (ffmpeg, when the shell itself was killed) is stopped with it.
            siginfo_t info{};
            int r;
            do {
                r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
            } while (r < 0 && errno == EINTR);
            if (r < 0) {
                exit_ = ConverterExit{ConverterExit::Kind::Exited, 127};  // never ours to wait for
                posix::UntrackConverter(pid_);
            } else if (info.si_pid == pid_) {
                exit_ = ExitFromInfo(info);
                // The guard has ended: its report is all there, or there is none.
                int error = 0;
                if (report_ >= 0 && ::read(report_, &error, sizeof error) == sizeof error) {
                    exit_ = ConverterExit{ConverterExit::Kind::ShellNotStarted, 0,
                                          posix::ErrorText(error), LimitOf(error)};
                } else if (exit_ && exit_->kind == ConverterExit::Kind::Exited &&
                           exit_->code != 0) {
                    if (auto words = ShellSaid(said_)) {
                        exit_ = ConverterExit{ConverterExit::Kind::ConverterNotStarted, exit_->code,
                                              std::move(*words)};
                    }
                }
                ::kill(-pid_, SIGKILL);
                posix::UntrackConverter(pid_);  // before the shell's pid may be reused
                int status = 0;
                while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
                }
            }
        }
        return exit_;
    }

    void Stop() override {
        if (Poll()) return;
        ::kill(-pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!Poll() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!Poll()) {
            ::kill(-pid_, SIGKILL);
            posix::UntrackConverter(pid_);
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_) exit_ = ExitFromStatus(status);
        }
    }

private:
    pid_t pid_;
    int exitFd_;
    int said_;
    int report_;
    std::optional<ConverterExit> exit_;
};

class PosixLauncher : public ProcessLauncher {
public:
    ConverterLocation LocateConverter(const std::wstring& startDir) override {
        return LocateConverterWith(NativeConverterFacts(), startDir);
    }

    LockResult LockWorkDirectory(const std::wstring& directory) override {
        return LockDirectory(directory);
    }

    LockResult LockDestination(const std::wstring& destination) override {
        return LockDestinationFile(destination);
    }

    LaunchResult Launch(const std::wstring& scriptPath, const FileIdentity& expected,
                        const std::vector<RunLock*>& locks) override {
        const std::string script = posix::NativeName(scriptPath);
        if (script.empty()) return {nullptr, {}, LaunchResult::Refusal::ScriptNameUnusable};
        // The shell reads the script through a descriptor opened here, on the very file
        // that was written: a name swapped meanwhile runs nothing.
        const int opened = ::open(script.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (opened < 0) return NotLaunched(errno);
        struct stat st {};
        const bool same = ::fstat(opened, &st) == 0 && S_ISREG(st.st_mode) &&
                          FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                                       static_cast<std::uint64_t>(st.st_ino)} == expected;
        // Past the standard streams' and the handed-on numbers, and clear of the low ones.
        const int above = std::max(10, kScriptFd + 1 + static_cast<int>(locks.size()));
        const InheritedFd scriptFd(opened, above);
        ::close(opened);
        if (!same) return {nullptr, {}, LaunchResult::Refusal::ScriptReplaced};
        // Copies the shell receives as 4, 5, ...: the converter holds the run's locks too.
        std::vector<std::unique_ptr<InheritedFd>> lockFds;
        for (RunLock* lock : locks) {
            if (!lock || lock->Handle() == RunLock::kNoHandle) continue;
            lockFds.push_back(
                std::make_unique<InheritedFd>(static_cast<int>(lock->Handle()), above));
            if (lockFds.back()->get() < 0) return NotLaunched(errno);
        }
        if (scriptFd.get() < 0) return NotLaunched(errno);

        // The shell's own standard error, so that ffmpeg is not blamed for what kept it
        // from starting. Only the shell has it: the script sends ffmpeg's to the log.
        HandedPipe said(above);
        if (said.error() != 0) return NotLaunched(said.error());

        // The script is an argument, never part of a command line.
        std::string sh = "sh", dashes = "--", byFd = "/dev/fd/" + std::to_string(kScriptFd);
        char* argv[] = {sh.data(), dashes.data(), byFd.data(), nullptr};
        if (tied_) {
            // The shell receives the script as kScriptFd and the locks after it.
            std::vector<int> fds{scriptFd.get()};
            for (const auto& lockFd : lockFds) fds.push_back(lockFd->get());
            HandedPipe report(above);
            if (report.error() != 0) return NotLaunched(report.error());
            const pid_t program = ::getpid();
            // Blocked across the fork, so that no signal runs the program's handler in the
            // guard before the guard has set its own.
            sigset_t all, kept;
            sigfillset(&all);
            ::pthread_sigmask(SIG_SETMASK, &all, &kept);
            const pid_t guard = ::fork();
            if (guard == 0) {
                GuardConverter(program, fds, said.WriteEnd(), report.WriteEnd(), argv);
            }
            const int error = errno;
            ::pthread_sigmask(SIG_SETMASK, &kept, nullptr);
            if (guard < 0) return NotLaunched(error);
            return {std::make_unique<PosixConverterRun>(guard, said.TakeReadEnd(),
                                                        report.TakeReadEnd()),
                    {}};
        }

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // Nothing reads the converter's terminal: its messages go to the converter log.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, said.WriteEnd(), 2);
        posix_spawn_file_actions_adddup2(&actions, scriptFd.get(), kScriptFd);
        int target = kScriptFd + 1;
        for (const auto& lockFd : lockFds) {
            posix_spawn_file_actions_adddup2(&actions, lockFd->get(), target++);
        }
        // Nothing else reaches the converter, which may outlive the program: a descriptor
        // the program was started with and did not mark (a pipe whose reader waits for its
        // end, a lock of whoever started it) would be held for as long as it runs.
        posix_spawn_file_actions_addclosefrom_np(&actions, target);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGCHLD}) sigaddset(&defaults, s);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        pid_t pid = 0;
        const int error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (error != 0) return NotLaunched(error);
        return {std::make_unique<PosixConverterRun>(pid, said.TakeReadEnd()), {}};
    }

    void TieConvertersToProgram() override { tied_ = true; }

private:
    std::atomic<bool> tied_{false};
};

}  // namespace

ProcessLauncher& NativeLauncher() {
    static PosixLauncher launcher;
    return launcher;
}

}  // namespace vexlo
