#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/common/messages.h"
#include "core/monitor/log_reader.h"
#include "core/queue/jobs.h"
#include "platform/native.h"
#include "platform/posix/native_name.h"
#include "platform/startup.h"
#include "platform/terminal.h"
#include "support/named_case.h"
#include "support/native_run.h"
#include "support/process_gone.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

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
VEXLO_PRINT_CASE_AS_NAME(ExitCase)

class Launch : public ::testing::TestWithParam<ExitCase> {};

TEST_P(Launch, TheHandleReportsHowTheScriptEnded) {
    test::TempDir dir;
    test::WriteFile(dir / "vexloCmd.bat", GetParam().script);
    LaunchResult launched = test::LaunchFile(dir.Wide("vexloCmd.bat"));
    ASSERT_TRUE(launched.run) << test::Narrow(launched.error);
    const ConverterExit exit = WaitFor(*launched.run);
    EXPECT_EQ(exit.kind, GetParam().expected.kind);
    EXPECT_EQ(exit.code, GetParam().expected.code);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, Launch,
    ::testing::Values(
        ExitCase{"Success", "printf x > /dev/null\nexit\n", {ConverterExit::Kind::Exited, 0}},
        ExitCase{
            "StatusOfTheLastCommand", "sh -c 'exit 3'\nexit\n", {ConverterExit::Kind::Exited, 3}},
        ExitCase{
            "ConverterKilled", "sh -c 'kill -9 $$'\nexit\n", {ConverterExit::Kind::Signalled, 9}},
        ExitCase{"ShellKilled", "kill -15 $$\n", {ConverterExit::Kind::ShellSignalled, 15}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Launch, TheClickNeverWaitsAndStopEndsTheWholeGroup) {
    test::TempDir dir;
    test::WriteFile(dir / "vexloCmd.bat", "sleep 30 & sleep 30\nexit\n");
    const auto start = std::chrono::steady_clock::now();
    LaunchResult launched = test::LaunchFile(dir.Wide("vexloCmd.bat"));
    ASSERT_TRUE(launched.run);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(launched.run->Poll().has_value());
    launched.run->Stop();
    EXPECT_TRUE(launched.run->Poll().has_value());
}

// A request to stop that came just before the wait for the converter began ends that wait
// at once, not at its deadline (the next tick): in a child, whose handlers and request
// those are, with a converter that ignores the polite signal the request sends it, so
// that only the request itself can end the wait.
TEST(Launch, AStopRequestedBeforeTheWaitEndsItAtOnce) {
    test::TempDir dir;
    test::WriteFile(dir / "vexloCmd.bat",
                    "trap '' TERM\n: > '" + (dir / "trapped").string() + "'\nsleep 30\nexit\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CatchInterrupts();
        LaunchResult launched = test::LaunchFile(dir.Wide("vexloCmd.bat"));
        if (!launched.run) ::_exit(2);
        // Once the shell ignores the polite signal, which it passes on to what it starts.
        for (int i = 0; i < 1000 && !std::filesystem::exists(dir / "trapped"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!std::filesystem::exists(dir / "trapped")) ::_exit(5);
        ::raise(SIGINT);
        const auto asked = std::chrono::steady_clock::now();
        const bool ended = launched.run->WaitForExit(asked + std::chrono::seconds(20));
        const bool atOnce = std::chrono::steady_clock::now() - asked < std::chrono::seconds(10);
        launched.run->Stop();
        ::_exit(!Interrupted() ? 3 : ended ? 4 : atOnce ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the wait went on to its deadline";
}

// A pid that a process wrote itself, read once it is all there.
pid_t WrittenPid(const std::filesystem::path& file) {
    for (int i = 0; i < 1000; ++i) {
        const std::string text = test::ReadFile(file);
        if (!text.empty() && text.back() == '\n') return std::stoi(text);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "no pid in " << file;
    return 0;
}

struct StopCase {
    const char* name;
    std::string trap;   // the script's own answer to the polite signal
    std::string child;  // a process the converter leaves running in the background
};

VEXLO_PRINT_CASE_AS_NAME(StopCase)

class StopRun : public ::testing::TestWithParam<StopCase> {};

// A conversion that would run for 30 s: its processes write their pids, and the file
// "finished" would show that Stop waited for the script's end instead of ending it.
TEST_P(StopRun, EndsTheConverterAndEverythingItStartedAtOnce) {
    test::TempDir dir;
    const WriteOutcome written = NativeFiles().WriteNewFile(
        dir.Wide("vexloCmd.bat"), GetParam().trap + "cd '" + dir.path().string() + "'\n" +
                                      GetParam().child + " &\necho $$ > shell.pid\n" +
                                      "sleep 30\necho > finished\nexit\n");
    ASSERT_EQ(written.result, WriteResult::Written);
    LaunchResult launched = NativeLauncher().Launch(dir.Wide("vexloCmd.bat"), written.identity, {});
    ASSERT_TRUE(launched.run) << test::Narrow(launched.error);
    const pid_t pids[] = {WrittenPid(dir / "shell.pid"), WrittenPid(dir / "child.pid")};
    EXPECT_FALSE(launched.run->Poll().has_value());

    launched.run->Stop();
    EXPECT_TRUE(launched.run->Poll().has_value());
    EXPECT_FALSE(std::filesystem::exists(dir / "finished")) << "Stop waited for the conversion";
    for (const pid_t pid : pids) {
        if (pid <= 0 || test::ProcessGone(pid)) continue;
        ADD_FAILURE() << "process " << pid << " outlived Stop";
        ::kill(pid, SIGKILL);  // still ours: nothing has collected it
    }
}

INSTANTIATE_TEST_SUITE_P(
    Converters, StopRun,
    ::testing::Values(StopCase{"Polite", "", "sh -c 'echo $$ > child.pid; exec sleep 600'"},
                      StopCase{"IgnoringThePoliteSignal", "trap '' TERM\n",
                               "sh -c 'echo $$ > child.pid; exec sleep 600'"},
                      StopCase{"WithAChildIgnoringThePoliteSignal", "",
                               "sh -c 'trap \"\" TERM; echo $$ > child.pid; exec sleep 600'"}),
    [](const auto& p) { return std::string(p.param.name); });

// Only the file that was written runs: a name swapped for another file afterwards (a
// link, or a new file by another user in a shared directory) runs nothing.
TEST(Launch, AScriptReplacedAfterItWasWrittenIsNotRun) {
    test::TempDir dir;
    const std::wstring script = dir.Wide("vexloCmd.bat");
    const WriteOutcome written = NativeFiles().WriteNewFile(script, "exit 0\n");
    ASSERT_EQ(written.result, WriteResult::Written);
    std::filesystem::remove(dir / "vexloCmd.bat");
    test::WriteFile(dir / "evil", "touch \"" + (dir / "ran").string() + "\"\n");
    for (const bool link : {false, true}) {
        std::filesystem::remove(dir / "vexloCmd.bat");
        if (link) {
            std::filesystem::create_symlink(dir / "evil", dir / "vexloCmd.bat");
        } else {
            std::filesystem::copy_file(dir / "evil", dir / "vexloCmd.bat");
        }
        const LaunchResult launched = NativeLauncher().Launch(script, written.identity, {});
        EXPECT_FALSE(launched.run);
        EXPECT_FALSE(messages::LaunchFailure(launched).empty());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
    // A name that exists already, also as a link, is never written through.
    EXPECT_EQ(NativeFiles().WriteNewFile(script, "x").result, WriteResult::CannotCreate);
    EXPECT_EQ(test::ReadFile(dir / "evil").substr(0, 5), "touch");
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
    EXPECT_NE(std::find(where.searched.begin(), where.searched.end(), dir.wide()),
              where.searched.end());
}

// A relative PATH entry means wherever the program happens to be started: a folder another
// user may have filled. It is never searched, however it is spelled.
TEST(LocateConverter, NeverSearchesARelativePathEntry) {
    test::TempDir startDir, cwd;
    std::filesystem::create_directory(cwd / "tools");
    test::WriteFile(cwd / "ffmpeg", "#!/bin/sh\n", true);
    test::WriteFile(cwd / "tools" / "ffmpeg", "#!/bin/sh\n", true);
    const char* saved = std::getenv("PATH");
    const std::string path = saved ? saved : "";
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(cwd.path());
    for (const char* entries : {".", "tools", "./tools", "..:tools/:.", "/nonexistent:."}) {
        ::setenv("PATH", entries, 1);
        const ConverterLocation where = NativeLauncher().LocateConverter(startDir.wide());
        EXPECT_FALSE(where.path.has_value()) << entries << " gave " << test::Narrow(*where.path);
    }
    ::setenv("PATH", path.c_str(), 1);
    std::filesystem::current_path(before);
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

// A run file is always one the run creates: a plain file already under its name (another
// run's, another user's) is neither opened nor changed.
// So is the hidden file the command line's ffmpeg writes until it has converted: one put
// there in the instant after the leftover check is not adopted.
TEST(WriteNewFile, NeverOpensAFileThatIsThereAlready) {
    test::TempDir dir;
    test::WriteFile(dir / "log.txt", "someone's file");
    const WriteOutcome outcome = NativeFiles().WriteNewFile(dir.Wide("log.txt"), "");
    EXPECT_EQ(outcome.result, WriteResult::CannotCreate);
    EXPECT_EQ(test::ReadFile(dir / "log.txt"), "someone's file");

    test::WriteFile(dir / ".out.ts.vexlo-part", "someone's file");
    const WriteOutcome made = NativeFiles().MakeOutputFile(dir.Wide(".out.ts.vexlo-part"));
    EXPECT_EQ(made.result, WriteResult::CannotCreate);
    EXPECT_EQ(made.reason, L"File exists");
    EXPECT_EQ(test::ReadFile(dir / ".out.ts.vexlo-part"), "someone's file");
}

// The standard streams a program was started without are the null device before it opens
// anything, whichever of them were closed: no file of the run, nor the pipe that wakes its
// waits, takes their place (in a child, whose streams those are).
TEST(StandardStreams, ClosedOnesBecomeTheNullDevice) {
    const std::vector<std::vector<int>> closings{{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
    for (const std::vector<int>& closing : closings) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (const int fd : closing) ::close(fd);
            if (!OpenClosedStandardStreams()) ::_exit(8);
            int pipeEnds[2];
            if (::pipe(pipeEnds) != 0 || pipeEnds[0] <= 2) ::_exit(9);
            int wrong = 0;
            for (const int fd : closing) {
                char target[64] = {};
                const std::string link = "/proc/self/fd/" + std::to_string(fd);
                if (::readlink(link.c_str(), target, sizeof target - 1) <= 0 ||
                    std::string(target) != "/dev/null") {
                    wrong |= 1 << fd;
                }
            }
            ::_exit(wrong);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "closed: " << closing.size() << " streams from " << closing.front()
            << " (a status below 8 has a bit for each stream left wrong)";
    }
}

// The converter log swapped for a FIFO with no writer: opening it must not wait for one,
// or the run would hang for good (opened in a child, which is ended if it hangs).
TEST(OpenShared, NeverWaitsOnAFifo) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "log.txt").c_str(), 0600), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        (void)NativeFiles().OpenShared(dir.Wide("log.txt"));
        ::_exit(0);
    }
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 1000 && ended == 0; ++i) {  // up to 10 s
        ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_EQ(ended, pid) << "opening a FIFO as the log waited for a writer";
}

// A file that the group may write is one that others may write: never the user's alone.
TEST(ReadHead, GroupOrOthersWriteMeansOthersMayWrite) {
    test::TempDir dir;
    test::WriteFile(dir / "log.txt", "");
    for (const mode_t mode : {0600, 0620, 0602, 0644}) {
        ASSERT_EQ(::chmod((dir / "log.txt").c_str(), mode), 0);
        const FileHead head = NativeFiles().ReadHead(dir.Wide("log.txt"), 16);
        EXPECT_EQ(head.othersMayWrite, (mode & 022) != 0) << std::oct << mode;
        EXPECT_TRUE(head.ownedByUser);
    }
}

TEST(Names, BytesThatAreNotUtf8NameTheSameFileAfterARoundTrip) {
    const std::string bytes = "/tmp/caf\xE9-\xC3\xA9-\xFF.ts";
    const std::wstring wide = posix::DecodeName(bytes);
    EXPECT_EQ(wide.substr(0, 8), L"/tmp/caf");
    EXPECT_EQ(posix::EncodeName(wide), bytes);
    EXPECT_EQ(posix::DecodeName("\xC3\xA9"), L"\u00E9");
    EXPECT_FALSE(posix::EncodeName(std::wstring(1, wchar_t(0xD800))).has_value());
}

// A lax decoder reads an overlong form as the short character it spells, such as "/":
// a name would then lead into another directory. Every byte of a sequence that is not
// the one valid spelling of a character stays its own escape, and names the same file.
TEST(Names, OverlongAndOtherInvalidSequencesNeverDecodeIntoCharacters) {
    const std::string sequences[] = {
        "\xC0\xAF",          // "/" in two bytes
        "\xE0\x80\xAF",      // "/" in three
        "\xF0\x80\x80\xAF",  // "/" in four
        "\xC1\xBF",          // U+007F in two
        "\xE0\x9F\xBF",      // U+07FF in three
        "\xF0\x8F\xBF\xBF",  // U+FFFF in four
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
    };
    for (const std::string& sequence : sequences) {
        const std::string name = "/tmp/a" + sequence + "b.ts";
        std::wstring escapes;
        for (const char b : sequence) escapes += wchar_t(0xDC00 + static_cast<unsigned char>(b));
        const std::wstring decoded = NativeCodec().FromEightBit(name);
        EXPECT_EQ(decoded, L"/tmp/a" + escapes + L"b.ts") << name;
        EXPECT_EQ(NativeCodec().ToEightBit(decoded), name) << name;
    }
}

// A second process appends on command, so each read sees exactly what it has written.
class Appender {
public:
    explicit Appender(const std::string& file) {
        EXPECT_EQ(::pipe(commands_), 0);
        EXPECT_EQ(::pipe(acks_), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(commands_[1]);
            ::close(acks_[0]);
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            ::write(acks_[1], "r", 1);
            std::uint32_t size = 0;
            while (::read(commands_[0], &size, sizeof size) == sizeof size) {
                std::string bytes(size, '\0');
                std::size_t got = 0;
                while (got < size)
                    got += static_cast<std::size_t>(
                        ::read(commands_[0], bytes.data() + got, size - got));
                ::write(fd, bytes.data(), size);
                ::write(acks_[1], "k", 1);
            }
            ::_exit(0);
        }
        ::close(commands_[0]);
        ::close(acks_[1]);
        char ack;
        EXPECT_EQ(::read(acks_[0], &ack, 1), 1);
    }
    ~Appender() {
        ::close(commands_[1]);
        ::waitpid(pid_, nullptr, 0);
        ::close(acks_[0]);
    }
    void Append(const std::string& bytes) {
        const auto size = static_cast<std::uint32_t>(bytes.size());
        ASSERT_EQ(::write(commands_[1], &size, sizeof size), static_cast<ssize_t>(sizeof size));
        ASSERT_EQ(::write(commands_[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
        char ack;
        ASSERT_EQ(::read(acks_[0], &ack, 1), 1);
    }

private:
    int commands_[2]{};
    int acks_[2]{};
    pid_t pid_ = -1;
};

TEST(LogReader, FollowsAFileThatAnotherProcessIsWriting) {
    test::TempDir dir;
    LogReader reader(NativeFiles());
    EXPECT_FALSE(reader.Open(dir.Wide("log.txt")));
    Appender writer((dir / "log.txt").string());
    ASSERT_TRUE(reader.Open(dir.Wide("log.txt")));

    std::wstring line;
    EXPECT_FALSE(reader.ReadString(line));
    writer.Append("  Dura");
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, L"  Dura");
    EXPECT_FALSE(reader.LastLineEnded());
    writer.Append("tion: 00:00:20.00, start\r\nframe=1 time=00:00:01.00\rframe=2 \xC3");
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, L"tion: 00:00:20.00, start");
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, L"frame=1 time=00:00:01.00\rframe=2 ");
    EXPECT_FALSE(reader.ReadString(line));
    writer.Append("\xA9\r\n" + std::string(300, 'x'));
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, L"\u00E9");
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, std::wstring(300, L'x'));
    EXPECT_FALSE(reader.ReadString(line));
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
}

// Other spellings of one file, on the real file system.
TEST(SameFile, AnotherSpellingOrALinkIsTheSameFile) {
    test::TempDir dir;
    test::WriteFile(dir / "clip.ts", "video");
    std::filesystem::create_symlink(dir / "clip.ts", dir / "link.ts");
    FileSystem& files = NativeFiles();
    EXPECT_TRUE(files.SameFile(dir.Wide("clip.ts"), dir.Wide("./clip.ts")));
    EXPECT_TRUE(files.SameFile(dir.Wide("clip.ts"), dir.Wide("link.ts")));
    EXPECT_TRUE(files.SameFile(dir.Wide("clip.ts"),
                               dir.Wide("../") + dir.path().filename().wstring() + L"/clip.ts"));
    EXPECT_FALSE(files.SameFile(dir.Wide("clip.ts"), dir.Wide("other.ts")));
}

// Two sources that would give one destination under two spellings, on the real file
// system: a folder reached through a link or "..", a destination that is a link to
// another's, a hard link; two folders of one name are two destinations.
TEST(SameDestination, IsFoundWhateverTheSpellingOnTheRealFileSystem) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "v");
    std::filesystem::create_directories(dir / "w");
    std::filesystem::create_directory_symlink(dir / "v", dir / "link-to-v");
    test::WriteFile(dir / "v/kept.ts", "an earlier output");
    std::filesystem::create_symlink("kept.ts", dir / "v/named.ts");
    std::filesystem::create_hard_link(dir / "v/kept.ts", dir / "w/hard.ts");
    const std::wstring v = dir.Wide("v"), w = dir.Wide("w");
    const auto same = [&](const std::wstring& a, const std::wstring& b) {
        return FindSameDestination(NativeFiles(), JobsFor({a, b}, L"", kPosixStyle), kPosixStyle)
            .has_value();
    };
    EXPECT_TRUE(same(v + L"/a.mp4", dir.Wide("link-to-v/a.avi")));
    EXPECT_TRUE(same(v + L"/a.mp4", w + L"/../v/a.avi"));
    EXPECT_TRUE(same(v + L"/a.mp4", v + L"/./a.avi"));
    EXPECT_TRUE(same(v + L"/kept.mp4", v + L"/named.avi"));
    EXPECT_TRUE(same(v + L"/kept.mp4", w + L"/hard.avi"));
    EXPECT_FALSE(same(v + L"/a.mp4", w + L"/a.avi"));
    EXPECT_FALSE(same(v + L"/a.mp4", v + L"/A.avi"));
    EXPECT_TRUE(same(dir.Wide("new/a.mp4"), dir.Wide("new/a.avi")));
    // A destination that is, through a link, another source of the batch.
    test::WriteFile(dir / "w/b.mp4", "a video");
    std::filesystem::create_symlink("../w/b.mp4", dir / "v/c.ts");
    EXPECT_TRUE(same(v + L"/c.mp4", w + L"/b.mp4"));
    EXPECT_TRUE(same(w + L"/b.mp4", v + L"/c.mp4"));
}

// One rule for "the destination holds a finished file", for the window's question, the
// queue's and --skip-existing: a plain file with something in it, also through a link.
struct FinishedCase {
    const char* name;
    std::function<void(const test::TempDir&)> arrange;  // makes "d.ts"
    bool finished;
};
VEXLO_PRINT_CASE_AS_NAME(FinishedCase)

class FinishedFile : public ::testing::TestWithParam<FinishedCase> {};

TEST_P(FinishedFile, IsAPlainFileWithSomethingInItReachedThroughLinksToo) {
    test::TempDir dir;
    GetParam().arrange(dir);
    EXPECT_EQ(HoldsFinishedFile(NativeFiles(), dir.Wide("d.ts")), GetParam().finished);
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, FinishedFile,
    ::testing::Values(
        FinishedCase{"Missing", [](const test::TempDir&) {}, false},
        FinishedCase{"Empty", [](const test::TempDir& d) { test::WriteFile(d / "d.ts", ""); },
                     false},
        FinishedCase{"Written", [](const test::TempDir& d) { test::WriteFile(d / "d.ts", "ts"); },
                     true},
        FinishedCase{"LinkToAWrittenFile",
                     [](const test::TempDir& d) {
                         test::WriteFile(d / "real.ts", "ts");
                         std::filesystem::create_symlink("real.ts", d / "d.ts");
                     },
                     true},
        FinishedCase{"LinkToAnEmptyFile",
                     [](const test::TempDir& d) {
                         test::WriteFile(d / "real.ts", "");
                         std::filesystem::create_symlink("real.ts", d / "d.ts");
                     },
                     false},
        FinishedCase{
            "LinkLeadingNowhere",
            [](const test::TempDir& d) { std::filesystem::create_symlink("real.ts", d / "d.ts"); },
            false},
        FinishedCase{"Folder",
                     [](const test::TempDir& d) {
                         std::filesystem::create_directory(d / "d.ts");
                         test::WriteFile(d / "d.ts/inside", "x");
                     },
                     false},
        FinishedCase{
            "Pipe",
            [](const test::TempDir& d) { ASSERT_EQ(::mkfifo((d / "d.ts").c_str(), 0600), 0); },
            false},
        FinishedCase{"LinkToADevice",
                     [](const test::TempDir& d) {
                         std::filesystem::create_symlink("/dev/zero", d / "d.ts");
                     },
                     false}),
    [](const auto& p) { return std::string(p.param.name); });

// What the checks before a run find on the real file system, in the system's words.
struct PlaceCase {
    const char* name;
    std::function<void(const test::TempDir&)> arrange;
    bool source;       // the source checked (else the folder)
    std::string path;  // in the temporary directory
    bool fairForRoot;  // root may read and write anything but where the system says no
    std::wstring reason;
    bool missing;
};
VEXLO_PRINT_CASE_AS_NAME(PlaceCase)

class Places : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Places, SayWhyTheyCannotServeARun) {
    const auto& c = GetParam();
    test::TempDir dir;
    c.arrange(dir);
    const auto check = [&] {
        FileSystem& files = NativeFiles();
        const Unusable why = c.source ? files.WhyCannotRead(dir.Wide(c.path))
                                      : files.WhyCannotWriteIn(dir.Wide(c.path));
        EXPECT_EQ(why.reason, c.reason);
        EXPECT_EQ(why.missing, c.missing);
        EXPECT_EQ(static_cast<bool>(why), !c.reason.empty());
    };
    // Root reads and writes whatever the permissions say: the checks of permissions are
    // made as a user whom they bind.
    if (c.fairForRoot) {
        check();
    } else {
        test::AsUnprivilegedUser(dir.path(), check);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Checks, Places,
    ::testing::Values(PlaceCase{"ReadableSource",
                                [](auto& d) { test::WriteFile(d / "a.mp4", "video"); }, true,
                                "a.mp4", true, L"", false},
                      PlaceCase{"MissingSource", [](auto&) {}, true, "a.mp4", true,
                                L"No such file or directory", true},
                      PlaceCase{"UnreadableSource",
                                [](auto& d) {
                                    test::WriteFile(d / "a.mp4", "video");
                                    ::chmod((d / "a.mp4").c_str(), 0200);
                                },
                                true, "a.mp4", false, L"Permission denied", false},
                      PlaceCase{"FolderAsSource",
                                [](auto& d) { std::filesystem::create_directory(d / "a"); }, true,
                                "a", true, L"Is a directory", false},
                      PlaceCase{"WritableFolder", [](auto&) {}, false, ".", true, L"", false},
                      PlaceCase{"MissingFolder", [](auto&) {}, false, "out", true,
                                L"No such file or directory", true},
                      PlaceCase{"ReadOnlyFolder",
                                [](auto& d) {
                                    std::filesystem::create_directory(d / "out");
                                    ::chmod((d / "out").c_str(), 0555);
                                },
                                false, "out", false, L"Permission denied", false},
                      PlaceCase{"FileAsFolder", [](auto& d) { test::WriteFile(d / "out", ""); },
                                false, "out", true, L"Not a directory", false},
                      PlaceCase{"FolderUnderAFile", [](auto& d) { test::WriteFile(d / "out", ""); },
                                false, "out/sub", true, L"Not a directory", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MakeFolders, MakesTheMissingParentsAndRefusesAFile) {
    test::TempDir dir;
    FileSystem& files = NativeFiles();
    const FolderOutcome made = files.MakeFolders(dir.Wide("a/b/c"));
    EXPECT_EQ(made.result, FolderResult::Made) << test::Narrow(made.reason);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
    EXPECT_EQ(files.MakeFolders(dir.Wide("a/b/c")).result, FolderResult::Existed);
    EXPECT_EQ(files.MakeFolders(dir.Wide("a/b/c/")).result, FolderResult::Existed);
    test::WriteFile(dir / "file", "x");
    EXPECT_EQ(files.MakeFolders(dir.Wide("file")).result, FolderResult::NotAFolder);
    const FolderOutcome under = files.MakeFolders(dir.Wide("file/sub"));
    EXPECT_EQ(under.result, FolderResult::Failed);
    EXPECT_EQ(under.reason, L"Not a directory");
}

}  // namespace
}  // namespace vexlo
