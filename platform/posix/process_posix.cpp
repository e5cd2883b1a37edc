#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/posix/native_name.h"
#include "platform/process.h"
#include "platform/startup.h"

extern char** environ;

namespace vexlo {
namespace {

bool IsExecutableFile(const std::string& name) {
    struct stat st {};
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(name.c_str(), X_OK) == 0;
}

// The script's shell reports a converter killed by signal N as the status 128 + N.
constexpr int kShellSignalBase = 128;
constexpr int kLastSignal = 64;

std::optional<ConverterExit> ExitFromStatus(int status) {
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        if (code > kShellSignalBase && code <= kShellSignalBase + kLastSignal) {
            return ConverterExit{ConverterExit::Kind::Signalled, code - kShellSignalBase};
        }
        return ConverterExit{ConverterExit::Kind::Exited, code};
    }
    if (WIFSIGNALED(status)) return ConverterExit{ConverterExit::Kind::Signalled, WTERMSIG(status)};
    return std::nullopt;
}

// The script runs under /bin/sh as the leader of a session of its own, so the
// converter survives the program and can be stopped as one process group.
class PosixConverterRun : public ConverterRun {
public:
    // The pidfd lets a loop sleep until the converter ends instead of polling for it;
    // a kernel without pidfds leaves -1, and the timers' polling still finds the end.
    explicit PosixConverterRun(pid_t pid)
        : pid_(pid), exitFd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {}
    ~PosixConverterRun() override {
        if (exitFd_ >= 0) ::close(exitFd_);
    }
    PosixConverterRun(const PosixConverterRun&) = delete;
    PosixConverterRun& operator=(const PosixConverterRun&) = delete;

    int ExitDescriptor() const override { return exitFd_; }

    bool WaitForExit(std::chrono::steady_clock::time_point deadline) override {
        if (exitFd_ < 0) return ConverterRun::WaitForExit(deadline);
        for (;;) {
            if (Poll()) return true;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd watched{exitFd_, POLLIN, 0};
            // A signal ends the wait early, so that an interrupt is seen at once.
            if (::poll(&watched, 1, static_cast<int>(left.count())) < 0) return Poll().has_value();
        }
    }

    std::optional<ConverterExit> Poll() override {
        if (!exit_) {
            int status = 0;
            pid_t r;
            do {
                r = ::waitpid(pid_, &status, WNOHANG);
            } while (r < 0 && errno == EINTR);
            if (r == pid_) exit_ = ExitFromStatus(status);
            if (r < 0)
                exit_ = ConverterExit{ConverterExit::Kind::Exited,
                                      127};  // lost: never ours to wait for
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
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_) exit_ = ExitFromStatus(status);
        }
        // ffmpeg may outlive its shell for a moment; make sure the whole group is gone.
        ::kill(-pid_, SIGKILL);
    }

private:
    pid_t pid_;
    int exitFd_;
    std::optional<ConverterExit> exit_;
};

class PosixLauncher : public ProcessLauncher {
public:
    ConverterLocation LocateConverter(const std::wstring& startDir) override {
        ConverterLocation where;
        const std::wstring local = startDir + L"/ffmpeg";
        where.searched = startDir + L" and on the PATH";
        if (IsExecutableFile(posix::NativeName(local))) {
            where.path = local;
            return where;
        }
        const char* pathVariable = std::getenv("PATH");
        const std::string path = pathVariable ? pathVariable : "";
        const std::wstring cwd = CurrentDirectory();
        std::size_t begin = 0;
        while (begin <= path.size()) {
            std::size_t end = path.find(':', begin);
            if (end == std::string::npos) end = path.size();
            std::string dir = path.substr(begin, end - begin);
            begin = end + 1;
            if (dir.empty())
                continue;  // an empty entry would mean wherever the program was started
            std::wstring candidate = posix::DecodeName(dir);
            candidate += L"/ffmpeg";
            if (candidate.front() != L'/') candidate.insert(0, cwd + L"/");
            if (IsExecutableFile(posix::NativeName(candidate))) {
                where.path = candidate;
                return where;
            }
        }
        return where;
    }

    LaunchResult Launch(const std::wstring& scriptPath) override {
        const std::string script = posix::NativeName(scriptPath);
        if (script.empty()) return {nullptr, L"the script's name cannot be given to the system"};

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // Nothing reads the converter's terminal: its messages go to the converter log.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGCHLD}) sigaddset(&defaults, s);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        // The script is an argument, never part of a command line.
        std::string sh = "sh", dashes = "--";
        char* argv[] = {sh.data(), dashes.data(), const_cast<char*>(script.c_str()), nullptr};
        pid_t pid = 0;
        const int error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (error != 0) return {nullptr, posix::ErrorText(error)};
        return {std::make_unique<PosixConverterRun>(pid), {}};
    }
};

}  // namespace

ProcessLauncher& NativeLauncher() {
    static PosixLauncher launcher;
    return launcher;
}

}  // namespace vexlo
