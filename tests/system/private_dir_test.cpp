// The private directories of runs on one machine: one run's sweep of the dead ones never
// takes a directory that another run is making.
#include "platform/private_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vexlo {
namespace {

constexpr const wchar_t* kPrefix = L"vexlo-sweep-";

std::vector<std::filesystem::path> Directories(const std::filesystem::path& base) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(base)) {
        if (entry.is_directory()) found.push_back(entry.path());
    }
    return found;
}

// Makes the program's temporary directory `base` while it lives.
class TemporaryBase {
public:
    explicit TemporaryBase(const std::filesystem::path& base) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", base.c_str(), 1);
    }
    ~TemporaryBase() {
        if (old_) {
            ::setenv("TMPDIR", old_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    TemporaryBase(const TemporaryBase&) = delete;
    TemporaryBase& operator=(const TemporaryBase&) = delete;

private:
    std::optional<std::string> old_;
};

// Resumes the traced child until it enters the system call `number`; false when it ended
// first.
bool RunUntilItEnters(pid_t child, long number) {
    int signal = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0) return false;
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return false;
        signal = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);  // the child's own signal, handed on
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) return false;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY && info.entry.nr == static_cast<__u64>(number)) {
            return true;
        }
    }
}

// Another run, held (by the debugging interface, without timing) at the moment it first
// locks something while it makes its directory: the alive file it is about to lock. A
// sweep by a run starting then leaves that directory, and both runs get theirs.
TEST(PrivateDirectory, ASweepNeverTakesADirectoryBeingMade) {
    test::TempDir base;
    const TemporaryBase temporary(base.path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(3);
        ::raise(SIGSTOP);
        const PrivateDirectoryResult made = MakePrivateDirectory(kPrefix);
        ::_exit(made.path.empty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (!WIFSTOPPED(status)) {
        GTEST_SKIP() << "processes cannot be traced here";
    }
    ASSERT_EQ(
        ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL), 0);
    ASSERT_TRUE(RunUntilItEnters(child, SYS_flock));
    const std::vector<std::filesystem::path> being = Directories(base.path());
    ASSERT_EQ(being.size(), 1u);

    {
        const PrivateDirectory mine(kPrefix);  // sweeps the dead ones first
        EXPECT_TRUE(mine.Made()) << test::Narrow(mine.Error());
        EXPECT_TRUE(std::filesystem::exists(being[0])) << "a directory being made was swept";
    }
    ASSERT_EQ(::ptrace(PTRACE_DETACH, child, nullptr, 0), 0);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The other run made its directory in the one attempt: the one it was making.
    EXPECT_EQ(Directories(base.path()), being);
}

}  // namespace
}  // namespace vexlo
