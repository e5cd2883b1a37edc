#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "platform/native.h"
#include "platform/posix/native_name.h"
#include "support/temp_dir.h"

namespace vexlo {
namespace {

ConverterExit WaitFor(ConverterRun& run) {
    for (int i = 0; i < 1000; ++i) {
        if (auto exit = run.Poll()) return *exit;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the script did not end";
    return {};
}

struct ExitCase {
    const char* name;
    std::string script;
    ConverterExit expected;
};

class Launch : public ::testing::TestWithParam<ExitCase> {};

TEST_P(Launch, TheHandleReportsHowTheScriptEnded) {
    test::TempDir dir;
    test::WriteFile(dir / "vexloCmd.bat", GetParam().script);
    LaunchResult launched = NativeLauncher().Launch(dir.Wide("vexloCmd.bat"));
    ASSERT_TRUE(launched.run) << test::Narrow(launched.error);
    const ConverterExit exit = WaitFor(*launched.run);
    EXPECT_EQ(exit.kind, GetParam().expected.kind);
    EXPECT_EQ(exit.code, GetParam().expected.code);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, Launch,
    ::testing::Values(
        ExitCase{"Success", "printf x > /dev/null\nexit\n", {ConverterExit::Kind::Exited, 0}},
        ExitCase{"StatusOfTheLastCommand", "sh -c 'exit 3'\nexit\n", {ConverterExit::Kind::Exited, 3}},
        ExitCase{"ConverterKilled", "sh -c 'kill -9 $$'\nexit\n", {ConverterExit::Kind::Signalled, 9}},
        ExitCase{"ShellKilled", "kill -15 $$\n", {ConverterExit::Kind::Signalled, 15}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Launch, TheClickNeverWaitsAndStopEndsTheWholeGroup) {
    test::TempDir dir;
    test::WriteFile(dir / "vexloCmd.bat", "sleep 30 & sleep 30\nexit\n");
    const auto start = std::chrono::steady_clock::now();
    LaunchResult launched = NativeLauncher().Launch(dir.Wide("vexloCmd.bat"));
    ASSERT_TRUE(launched.run);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(launched.run->Poll().has_value());
    launched.run->Stop();
    EXPECT_TRUE(launched.run->Poll().has_value());
}

TEST(LocateConverter, PrefersTheStartDirectoryThenThePath) {
    test::TempDir dir;
    ConverterLocation none = NativeLauncher().LocateConverter(dir.wide());
    ASSERT_TRUE(none.path.has_value());  // ffmpeg is installed on the PATH
    EXPECT_EQ(none.path->front(), L'/');
    EXPECT_NE(*none.path, dir.wide() + L"/ffmpeg");

    test::WriteFile(dir / "ffmpeg", "#!/bin/sh\n", false);  // not executable: not taken
    EXPECT_NE(*NativeLauncher().LocateConverter(dir.wide()).path, dir.wide() + L"/ffmpeg");
    test::WriteFile(dir / "ffmpeg", "#!/bin/sh\n", true);
    EXPECT_EQ(*NativeLauncher().LocateConverter(dir.wide()).path, dir.wide() + L"/ffmpeg");
}

TEST(LocateConverter, SaysWhereItLookedWhenThereIsNone) {
    test::TempDir dir;
    const char* saved = std::getenv("PATH");
    const std::string path = saved ? saved : "";
    ::setenv("PATH", dir.path().c_str(), 1);
    const ConverterLocation where = NativeLauncher().LocateConverter(dir.wide());
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(where.path.has_value());
    EXPECT_NE(where.searched.find(dir.wide()), std::wstring::npos);
}

// A full disk, made real with a file size limit in a child process.
TEST(WriteNewFile, AFailedWriteLeavesNoPartialFile) {
    test::TempDir dir;
    const std::wstring script = dir.Wide("vexloCmd.bat");
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const WriteOutcome outcome = NativeFiles().WriteNewFile(script, std::string(212, 'x'));
        ::_exit(outcome.result == WriteResult::CannotWrite ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));

    EXPECT_EQ(NativeFiles().WriteNewFile(dir.Wide("missing/vexloCmd.bat"), "x").result,
              WriteResult::CannotCreate);
    EXPECT_EQ(NativeFiles().WriteNewFile(script, "abc\nexit\n").result, WriteResult::Written);
    EXPECT_EQ(test::ReadFile(dir / "vexloCmd.bat"), "abc\nexit\n");
}

TEST(Names, BytesThatAreNotUtf8NameTheSameFileAfterARoundTrip) {
    const std::string bytes = "/tmp/caf\xE9-\xC3\xA9-\xFF.ts";
    const std::wstring wide = posix::DecodeName(bytes);
    EXPECT_EQ(wide.substr(0, 8), L"/tmp/caf");
    EXPECT_EQ(posix::EncodeName(wide), bytes);
    EXPECT_EQ(posix::DecodeName("\xC3\xA9"), L"\u00E9");
    EXPECT_FALSE(posix::EncodeName(std::wstring(1, wchar_t(0xD800))).has_value());
}

}  // namespace
}  // namespace vexlo
