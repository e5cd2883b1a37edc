// What the converter receives as its descriptors, whatever the program had open when it
// launched it: the null device as its standard input and output, a pipe to the program as
// the shell's standard error (the script sends ffmpeg's to the converter log), the script,
// the run's locks, and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "platform/native.h"
#include "support/named_case.h"
#include "support/native_run.h"
#include "support/temp_dir.h"

namespace vexlo {
namespace {

struct DescriptorCase {
    const char* name;
    bool tied;                   // as the command line launches, under the guard
    bool standardStreamsClosed;  // the program's 0, 1 and 2 closed before it took its locks
    int extraLocks;              // locks beyond the work directory's and the destination's
};
VEXLO_PRINT_CASE_AS_NAME(DescriptorCase)

// Each descriptor of a process the converter script starts (as it starts ffmpeg), and where
// it leads. The lister's own output (1) and the folder it reads are left out of the report.
std::string Reporter(const std::filesystem::path& report) {
    return "ls -l /proc/self/fd/ > " + report.string() + "\nexit 0\n";
}

// The shell may keep its own descriptor of the script it reads where it opened it: that
// one is the script's, not something the program handed on.
std::map<int, std::string> ReadReport(const std::filesystem::path& file,
                                      const std::filesystem::path& script) {
    std::map<int, std::string> seen;
    std::istringstream lines(test::ReadFile(file));
    for (std::string line; std::getline(lines, line);) {
        const auto arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        const auto space = line.rfind(' ', arrow - 1);
        const int fd = std::stoi(line.substr(space + 1, arrow - space - 1));
        std::string target = line.substr(arrow + 4);
        if (target.starts_with("pipe:")) target = "pipe";
        if (fd == 1 || target.starts_with("/proc/")) continue;
        if (fd != 3 && target == script.string()) continue;
        seen[fd] = target;
    }
    return seen;
}

class ConverterDescriptors : public ::testing::TestWithParam<DescriptorCase> {};

// In a child of the test, so that its closed streams and its tie stay there.
TEST_P(ConverterDescriptors, AreTheirStreamsTheScriptAndTheLocksInOrder) {
    const DescriptorCase& c = GetParam();
    test::TempDir dir;
    test::WriteFile(dir / "vexloCmd.bat", Reporter(dir / "report"));
    test::WriteFile(dir / "inherited", "");
    std::filesystem::create_directory(dir / "work");
    for (int i = 0; i < c.extraLocks; ++i) {
        std::filesystem::create_directory(dir / ("extra" + std::to_string(i)));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (c.standardStreamsClosed) {
            for (int fd = 0; fd < 3; ++fd) ::close(fd);
        }
        // Descriptors the program was started with, without close-on-exec: whoever started
        // it may be waiting for the end of a pipe, or hold a lock through one.
        const int inherited = ::open((dir / "inherited").c_str(), O_RDONLY);
        int pipeEnds[2];
        if (inherited < 0 || ::pipe(pipeEnds) != 0 || ::dup2(pipeEnds[1], 200) != 200) ::_exit(2);
        ProcessLauncher& launcher = NativeLauncher();
        if (c.tied) launcher.TieConvertersToProgram();
        LockResult work = launcher.LockWorkDirectory(dir.Wide("work"));
        LockResult destination = launcher.LockDestination(dir.Wide("out.ts"));
        if (!work.lock || !destination.lock) ::_exit(2);
        std::vector<LockResult> extra;
        std::vector<RunLock*> locks{work.lock.get(), destination.lock.get()};
        for (int i = 0; i < c.extraLocks; ++i) {
            extra.push_back(launcher.LockWorkDirectory(dir.Wide("extra" + std::to_string(i))));
            if (!extra.back().lock) ::_exit(2);
            locks.push_back(extra.back().lock.get());
        }
        LaunchResult launched = test::LaunchFile(dir.Wide("vexloCmd.bat"), locks, launcher);
        if (!launched.run) ::_exit(3);
        const bool ended =
            launched.run->WaitForExit(std::chrono::steady_clock::now() + std::chrono::seconds(60));
        ::_exit(ended && launched.run->Poll()->Succeeded() ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::map<int, std::string> expected{{0, "/dev/null"},
                                        {2, "pipe"},
                                        {3, (dir / "vexloCmd.bat").string()},
                                        {4, (dir / "work").string()},
                                        {5, (dir / "out.ts").string()}};
    for (int i = 0; i < c.extraLocks; ++i) {
        expected[6 + i] = (dir / ("extra" + std::to_string(i))).string();
    }
    EXPECT_EQ(ReadReport(dir / "report", dir / "vexloCmd.bat"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Launches, ConverterDescriptors,
    ::testing::Values(DescriptorCase{"Untied", false, false, 0},
                      DescriptorCase{"Tied", true, false, 0},
                      DescriptorCase{"UntiedStandardStreamsClosed", false, true, 0},
                      DescriptorCase{"TiedStandardStreamsClosed", true, true, 0},
                      DescriptorCase{"UntiedManyLocks", false, true, 8},
                      DescriptorCase{"TiedManyLocks", true, true, 8}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vexlo
