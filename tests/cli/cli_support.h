// Running the program itself from a terminal-less test: its output in files, its status.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/process_gone.h"
#include "support/temp_dir.h"

namespace vexlo::test {

struct Ran {
    int status = -1;
    std::string out, err;
};

// Starts the program in `cwd` with its output in files; PATH and TMPDIR may be replaced.
// In a process group of its own, as a batch system starts a job, when `newGroup` is set.
// As user `asUser` when it is given (root alone can): the output files are opened first.
// `inChild` runs last before the program (to set a limit of the system's).
inline pid_t Start(const std::vector<std::string>& args, const TempDir& io,
                   const std::filesystem::path& cwd, const char* path = nullptr,
                   const char* tmpdir = nullptr, bool newGroup = false,
                   std::optional<uid_t> asUser = std::nullopt,
                   const std::function<void()>& inChild = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (newGroup) ::setpgid(0, 0);
        const int out = ::open((io / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((io / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (asUser &&
            (::setgroups(0, nullptr) != 0 || ::setgid(*asUser) != 0 || ::setuid(*asUser) != 0)) {
            ::_exit(97);
        }
        if (::chdir(cwd.c_str()) != 0) ::_exit(99);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (path) ::setenv("PATH", path, 1);
        if (tmpdir) ::setenv("TMPDIR", tmpdir, 1);
        std::vector<char*> argv{const_cast<char*>(VEXLO_PROGRAM)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (inChild) inChild();
        ::execv(VEXLO_PROGRAM, argv.data());
        ::_exit(98);
    }
    return pid;
}

inline Ran Finish(pid_t pid, const TempDir& io) {
    Ran ran;
    int status = 0;
    ::waitpid(pid, &status, 0);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.out = ReadFile(io / "stdout");
    ran.err = ReadFile(io / "stderr");
    return ran;
}

// The program run by another account, `uid` (its group the same number), as a user without
// root's powers runs it: only root can become another user, so any other tester runs it as
// themselves.
inline Ran RunVexloAs(uid_t uid, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd) {
    TempDir io;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open((io / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((io / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) {
            ::_exit(97);
        }
        if (::chdir(cwd.c_str()) != 0) ::_exit(99);
        std::vector<char*> argv{const_cast<char*>(VEXLO_PROGRAM)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(VEXLO_PROGRAM, argv.data());
        ::_exit(98);
    }
    return Finish(pid, io);
}

inline Ran RunVexlo(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                    const char* path = nullptr) {
    TempDir io;
    return Finish(Start(args, io, cwd, path), io);
}

inline void MakeClip(const std::filesystem::path& clip) {
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=2 "
        "-f lavfi -i sine=duration=2 -c:v mpeg4 -c:a aac '" +
        clip.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

inline bool IsTransportStream(const std::filesystem::path& file) {
    const std::string command = "ffprobe -v error -show_entries format=format_name -of csv=p=0 '" +
                                file.string() + "' | grep -qx mpegts";
    return std::system(command.c_str()) == 0;
}

}  // namespace vexlo::test
