// The command line under attack: signals of every kind, two runs into one directory,
// outputs that are not this run's to remove, batches that would collide, huge logs.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "cli/cli_support.h"
#include "support/named_case.h"
#include "support/native_run.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace vexlo {
namespace {

using test::Finish;
using test::NamesIn;
using test::ProcessGone;
using test::Ran;
using test::ReadFile;
using test::RunVexlo;
using test::Start;
using test::TempDir;

// Until the stand-in has written its whole pid: the file is there before its text, and a
// stop may come in between.
bool WaitForPid(const std::filesystem::path& file, int ms = 5000) {
    for (int i = 0; i < ms / 10; ++i) {
        const std::string text = ReadFile(file);
        if (!text.empty() && text.back() == '\n') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool WaitForText(const std::filesystem::path& file, const std::string& text, int ms = 5000) {
    for (int i = 0; i < ms / 10 && ReadFile(file) != text; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadFile(file) == text;
}

// A stand-in that notes its pid, starts the output, then works for a long time.
constexpr const char* kLongConverter =
    "#!/bin/sh\necho $$ > pid\nfor a in \"$@\"; do out=$a; done\nprintf 'partial' > "
    "\"${out#file:}\"\nprintf '  Duration: 00:01:00.00, start\\n' >&2\nsleep 60\n";

struct SignalCase {
    const char* name;
    int signal;
};
VEXLO_PRINT_CASE_AS_NAME(SignalCase)

class EndingSignals : public ::testing::TestWithParam<SignalCase> {};

// Ctrl-C, a termination request and a closed terminal: the converter never outlives the
// command line, and what the run made goes with it.
TEST_P(EndingSignals, StopTheConverterAndRemoveItsFiles) {
    TempDir dir, io;
    test::WriteFile(dir / "clip.mp4", "video");
    test::WriteFile(dir / "ffmpeg", kLongConverter, true);
    const pid_t pid = Start({"convert", "clip.mp4", "out.ts"}, io, dir.path());
    ASSERT_TRUE(WaitForPid(dir / "pid"));
    // ffmpeg writes a hidden partial file, which becomes out.ts only once converted.
    ASSERT_TRUE(WaitForText(dir / ".out.ts.vexlo-part", "partial"));
    ::kill(pid, GetParam().signal);
    const Ran ran = Finish(pid, io);
    EXPECT_EQ(ran.status, 130) << ran.out << ran.err;
    EXPECT_TRUE(ProcessGone(std::stoi(ReadFile(dir / "pid"))));
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.ts"));
    EXPECT_FALSE(std::filesystem::exists(dir / ".out.ts.vexlo-part"));
    EXPECT_NE(ran.err.find(" was removed."), std::string::npos) << ran.err;
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignals,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT},
                                           SignalCase{"Terminate", SIGTERM},
                                           SignalCase{"HangUp", SIGHUP}),
                         [](const auto& p) { return std::string(p.param.name); });

// `vexlo convert ... | head -1`: the reader goes, the next write raises SIGPIPE.
TEST(CommandLineSafety, AClosedOutputPipeStopsTheRun) {
    TempDir dir;
    test::WriteFile(dir / "clip.mp4", "video");
    // Reports come once the pipe's reader has gone, each a tenth further.
    test::WriteFile(dir / "ffmpeg",
                    "#!/bin/sh\necho $$ > pid\nprintf '  Duration: 00:00:10.00, start\\n' >&2\n"
                    "while [ ! -e go ]; do sleep 0.05; done\n"
                    "for t in 1 2 3 4 5 6 7 8 9; do sleep 0.1; "
                    "printf 'frame=1 time=00:00:0%d.00 x\\n' $t >&2; done\nsleep 60\n",
                    true);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::chdir(dir.path().c_str());
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::execl(VEXLO_PROGRAM, VEXLO_PROGRAM, "convert", "clip.mp4", "out.ts", nullptr);
        ::_exit(98);
    }
    ::close(fds[1]);
    ASSERT_TRUE(WaitForPid(dir / "pid"));
    ::close(fds[0]);  // as head does after its line
    test::WriteFile(dir / "go", "");
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_TRUE(ProcessGone(std::stoi(ReadFile(dir / "pid"))));
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
}

// Started with some of its standard streams closed, the program's own files would take
// descriptors 0, 1 or 2, and its lines (or ffmpeg's, with --verbose) would land in them:
// the destination is the converter's output and nothing else, whatever was closed.
struct ClosedStreamsCase {
    const char* name;
    std::vector<int> closed;
    bool verbose;
};
VEXLO_PRINT_CASE_AS_NAME(ClosedStreamsCase)

class ClosedStreams : public ::testing::TestWithParam<ClosedStreamsCase> {};

TEST_P(ClosedStreams, NeverReachTheDestination) {
    const ClosedStreamsCase& c = GetParam();
    TempDir dir;
    test::WriteFile(dir / "clip.mp4", "video");
    test::WriteFile(dir / "ffmpeg",
                    "#!/bin/sh\nfor a in \"$@\"; do out=$a; done\n"
                    "printf '  Duration: 00:00:02.00, start\\n' >&2\nsleep 0.3\n"
                    "printf 'frame=1 time=00:00:01.00 speed=1x\\n' >&2\n"
                    "printf converted > \"${out#file:}\"\nsleep 0.3\n",
                    true);
    std::vector<std::string> args{"convert", "clip.mp4", "out.ts"};
    if (c.verbose) args.emplace_back("--verbose");
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.path().c_str()) != 0) ::_exit(99);
        for (int fd : c.closed) ::close(fd);
        std::vector<char*> argv{const_cast<char*>(VEXLO_PROGRAM)};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(VEXLO_PROGRAM, argv.data());
        ::_exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(dir / "out.ts"), "converted");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLineSafety, ClosedStreams,
    ::testing::Values(ClosedStreamsCase{"InputAndOutput", {0, 1}, false},
                      ClosedStreamsCase{"InputAndErrorsWithVerbose", {0, 2}, true},
                      ClosedStreamsCase{"OutputAndErrorsWithVerbose", {1, 2}, true},
                      ClosedStreamsCase{"AllThree", {0, 1, 2}, true}),
    ::testing::PrintToStringParamName());

// A stop from an engine (GNU parallel ending a job: TERM, then KILL shortly after): the
// command line acts on TERM at once, so that when KILL comes no converter runs on and
// neither the unfinished output nor the private directory is left. Several rounds, so
// that the TERM lands at different points of the command line's wait.
TEST(CommandLineSafety, TermThenKillSoonAfterLeavesNoConverterOutputOrPrivateDirectory) {
    for (int round = 0; round < 5; ++round) {
        TempDir dir, io, tmp;
        test::WriteFile(dir / "clip.mp4", "video");
        test::WriteFile(dir / "ffmpeg", kLongConverter, true);
        const pid_t pid =
            Start({"convert", "clip.mp4", "out.ts"}, io, dir.path(), nullptr, tmp.path().c_str());
        ASSERT_TRUE(WaitForPid(dir / "pid"));
        ASSERT_TRUE(WaitForText(dir / ".out.ts.vexlo-part", "partial"));
        std::this_thread::sleep_for(std::chrono::milliseconds(37 * round));
        ::kill(pid, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(pid, SIGKILL);
        Finish(pid, io);
        const pid_t converter = std::stoi(ReadFile(dir / "pid"));
        const bool gone = ProcessGone(converter);
        if (!gone) ::kill(converter, SIGKILL);
        EXPECT_TRUE(gone) << "round " << round;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.ts")) << "round " << round;
        EXPECT_FALSE(std::filesystem::exists(dir / ".out.ts.vexlo-part")) << "round " << round;
        EXPECT_TRUE(std::filesystem::is_empty(tmp.path())) << "round " << round;
    }
}

// The parent of `pid`, as the system records it; 0 when it is gone.
pid_t ParentOf(pid_t pid) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("PPid:")) return static_cast<pid_t>(std::stoi(line.substr(5)));
    }
    return 0;
}

// Killed outright (SIGKILL, which it cannot catch), the command line still takes its
// converter with it: the converter and what it started, however busy; also when every
// process of the program is killed at once (killall -9), the one that watches the
// converter for it included.
TEST(CommandLineSafety, KilledOutrightItLeavesNoConverterRunning) {
    for (int round = 0; round < 5; ++round) {
        const bool everyProcess = round >= 3;
        // The private directory it cannot remove stays in the test's own temporary folder.
        TempDir dir, io, tmp;
        test::WriteFile(dir / "clip.mp4", "video");
        test::WriteFile(dir / "ffmpeg",
                        "#!/bin/sh\nsleep 60 &\necho $! > sleeper\necho $PPID > shell\n"
                        "echo $$ > pid\nwait\n",
                        true);
        const pid_t pid =
            Start({"convert", "clip.mp4", "out.ts"}, io, dir.path(), nullptr, tmp.path().c_str());
        ASSERT_TRUE(WaitForPid(dir / "pid"));
        std::this_thread::sleep_for(std::chrono::milliseconds(40 * (round % 3)));
        if (everyProcess) {
            const pid_t guard = ParentOf(std::stoi(ReadFile(dir / "shell")));
            ASSERT_GT(guard, 1);
            ASSERT_NE(guard, pid);
            ::kill(guard, SIGKILL);
        }
        ::kill(pid, SIGKILL);
        Finish(pid, io);
        for (const char* name : {"pid", "sleeper"}) {
            const pid_t left = std::stoi(ReadFile(dir / name));
            const bool gone = ProcessGone(left);
            if (!gone) ::kill(left, SIGKILL);
            EXPECT_TRUE(gone) << name << " round " << round
                              << (everyProcess ? ", every process of the program killed" : "");
        }
    }
}

// A batch system ends a job by killing its whole process group outright: nothing of the
// command line runs after that. The destination then never holds a cut-short output that a
// later --skip-existing would take for a finished one; the run that goes on with the batch
// converts the file and clears what the killed one left.
TEST(CommandLineSafety, KilledWithItsGroupItLeavesNoOutputThatPassesForAFinishedOne) {
    TempDir dir, io;
    std::filesystem::create_directory(dir / "out");
    test::WriteFile(dir / "clip.mp4", "video");
    test::WriteFile(dir / "ffmpeg",
                    "#!/bin/sh\nfor a in \"$@\"; do out=$a; done\nif [ -e hang ]; then\n"
                    "  printf partial > \"${out#file:}\"\n  echo $$ > pid\n  sleep 60\nfi\n"
                    "printf ts > \"${out#file:}\"\n",
                    true);
    test::WriteFile(dir / "hang", "");
    const std::vector<std::string> args{"convert", "--skip-existing", "--out-dir", "out",
                                        "clip.mp4"};
    const pid_t pid = Start(args, io, dir.path(), nullptr, nullptr, true);
    ASSERT_TRUE(WaitForPid(dir / "pid"));
    ::kill(-pid, SIGKILL);
    Finish(pid, io);
    const pid_t converter = std::stoi(ReadFile(dir / "pid"));
    const bool gone = ProcessGone(converter);
    if (!gone) ::kill(converter, SIGKILL);
    ASSERT_TRUE(gone);
    // Whatever is left is either empty or recognisably unfinished: hidden, and named so.
    for (const std::string& name : NamesIn(dir / "out")) {
        if (ReadFile(dir / "out" / name).empty()) continue;
        EXPECT_TRUE(name.starts_with(".") && name.ends_with(".vexlo-part")) << name;
    }

    std::filesystem::remove(dir / "hang");
    const Ran resumed = RunVexlo(args, dir.path());
    EXPECT_EQ(resumed.status, 0) << resumed.out << resumed.err;
    EXPECT_EQ(ReadFile(dir / "out" / "clip.ts"), "ts");
    EXPECT_EQ(NamesIn(dir / "out"), std::vector<std::string>{"clip.ts"});
}

// Killed outright, the command line cannot remove its private directory: the next run
// removes the ones it can tell are dead (the user's own, no program holding them), and
// never one of a run still going on.
TEST(CommandLineSafety, APrivateDirectoryLeftByAKilledRunGoesWithTheNextRun) {
    TempDir dir, io, tmp;
    test::WriteFile(dir / "clip.mp4", "video");
    test::WriteFile(dir / "ffmpeg",
                    "#!/bin/sh\nfor a in \"$@\"; do out=$a; done\n"
                    "name=${out##*/.}; name=${name%.vexlo-part}\n"
                    "if [ \"$name\" != quick.ts ]; then\n"
                    "  here=$(dirname \"$0\")\n  echo $$ > \"$here/pid-$name\"\n"
                    "  i=0; while [ ! -e \"$here/go\" ] && [ $i -lt 1000 ]; do sleep 0.02; "
                    "i=$((i+1)); done\nfi\n"
                    "printf ts > \"${out#file:}\"\n",
                    true);
    const auto privateDirectories = [&] { return NamesIn(tmp.path()); };
    const pid_t killed =
        Start({"convert", "clip.mp4", "killed.ts"}, io, dir.path(), nullptr, tmp.path().c_str());
    ASSERT_TRUE(WaitForPid(dir / "pid-killed.ts"));
    ::kill(killed, SIGKILL);
    Finish(killed, io);
    ASSERT_TRUE(ProcessGone(std::stoi(ReadFile(dir / "pid-killed.ts"))));
    const std::vector<std::string> killedOnes = privateDirectories();
    ASSERT_EQ(killedOnes.size(), 1U);

    // The next run removes the killed run's directory.
    TempDir liveIo;
    const pid_t live =
        Start({"convert", "clip.mp4", "live.ts"}, liveIo, dir.path(), nullptr, tmp.path().c_str());
    ASSERT_TRUE(WaitForPid(dir / "pid-live.ts"));
    const std::vector<std::string> liveOnes = privateDirectories();
    ASSERT_EQ(liveOnes.size(), 1U);
    EXPECT_NE(liveOnes, killedOnes);

    // A run alongside leaves the live run's directory alone, and that run converts.
    TempDir quickIo;
    const Ran quick = Finish(Start({"convert", "clip.mp4", "quick.ts"}, quickIo, dir.path(),
                                   nullptr, tmp.path().c_str()),
                             quickIo);
    EXPECT_EQ(quick.status, 0) << quick.err;
    EXPECT_EQ(privateDirectories(), liveOnes);
    test::WriteFile(dir / "go", "");
    const Ran liveRan = Finish(live, liveIo);
    EXPECT_EQ(liveRan.status, 0) << liveRan.err;
    EXPECT_EQ(ReadFile(dir / "live.ts"), "ts");
    EXPECT_TRUE(privateDirectories().empty());
}

// One entry of a directory left in the temporary folder.
struct LeftEntry {
    enum class Kind { Plain, Fifo, Link };
    std::string name;
    Kind kind = Kind::Plain;
    bool theirs = false;  // another user's (65534), as root can make it
};

// A directory in the temporary folder as a killed run, another user or the user's own work
// may have left it, and whether the next run removes it.
struct LeftCase {
    const char* name;
    mode_t mode;
    std::vector<LeftEntry> entries;
    bool theirs = false;     // the directory another user's
    bool aliveHeld = false;  // its program lives
    bool workHeld = false;   // a converter it started runs on
    bool removed = false;
};

// What the next run removes of the private directories in its temporary folder: only those
// a run of the user's made (the private mode exactly, an alive file that is a plain file of
// the user's, nothing of anyone else's) whose program has gone and whose converter no longer
// runs; also one killed while it was making or emptying its directory. A folder of the
// user's that merely bears the name, that others may write in and where another user
// planted an alive file, stays with all it holds.
TEST(CommandLineSafety, OnlyDeadPrivateDirectoriesOfTheUsersRunsAreRemoved) {
    using Kind = LeftEntry::Kind;
    const std::vector<LeftCase> cases{
        {"vexlo-dead01",
         0700,
         {{".vexlo-alive"}, {"log.txt"}, {"vexloCmd.bat"}},
         false,
         false,
         false,
         true},
        {"vexlo-dead02", 0700, {{".vexlo-alive.new"}}, false, false, false, true},
        {"vexlo-dead03", 0700, {{".vexlo-alive"}}, false, false, false, true},  // killed emptying
        {"vexlo-held01", 0700, {{".vexlo-alive"}, {"log.txt"}}, false, true},
        {"vexlo-runs01", 0700, {{".vexlo-alive"}, {"log.txt"}}, false, false, true},
        {"vexlo-nolock", 0700, {{"log.txt"}}},  // killed as it was made, or not this program's
        {"vexlo-shared", 0777, {{".vexlo-alive"}, {"notes.txt"}}},
        {"vexlo-group1", 0770, {{".vexlo-alive"}, {"notes.txt"}}},
        {"vexlo-stick1", 01777, {{".vexlo-alive"}, {"notes.txt"}}},
        {"vexlo-read01", 0755, {{".vexlo-alive"}, {"notes.txt"}}},
        {"vexlo-fifo01", 0700, {{".vexlo-alive", Kind::Fifo}, {"notes.txt"}}},
        {"vexlo-link01", 0700, {{".vexlo-alive", Kind::Link}, {"notes.txt"}}},
        {"vexlo-other-name", 0700, {{".vexlo-alive"}}},
        {"else-a1b2c3", 0700, {{".vexlo-alive"}}},
        // Only root can give a file away: these need another user.
        {"vexlo-theirs", 0700, {{".vexlo-alive"}, {"log.txt"}}, true},
        {"vexlo-plant1", 0700, {{".vexlo-alive", Kind::Plain, true}, {"notes.txt"}}},
        {"vexlo-plant2", 0700, {{".vexlo-alive"}, {"notes.txt"}, {"their.txt", Kind::Plain, true}}},
    };
    TempDir dir, tmp;
    test::WriteFile(dir / "clip.mp4", "video");
    test::InstallStandIn(dir, "");
    test::WriteFile(dir / "elsewhere.txt", "the user's");
    std::vector<int> held;
    std::vector<std::string> staying;
    for (const LeftCase& c : cases) {
        const bool needsAnother =
            c.theirs || std::ranges::any_of(c.entries, [](const LeftEntry& e) { return e.theirs; });
        if (needsAnother && ::geteuid() != 0) continue;
        const std::filesystem::path left = tmp / c.name;
        ASSERT_EQ(::mkdir(left.c_str(), 0700), 0) << c.name;
        for (const LeftEntry& entry : c.entries) {
            const std::filesystem::path file = left / entry.name;
            switch (entry.kind) {
                case Kind::Plain:
                    test::WriteFile(file, "");
                    break;
                case Kind::Fifo:
                    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
                    break;
                case Kind::Link:
                    std::filesystem::create_symlink(dir / "elsewhere.txt", file);
                    break;
            }
            if (entry.theirs) {
                ASSERT_EQ(::lchown(file.c_str(), 65534, 65534), 0) << file;
            }
        }
        if (c.theirs) {
            ASSERT_EQ(::chown(left.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(left.c_str(), c.mode), 0);
        if (c.aliveHeld || c.workHeld) {
            const std::filesystem::path lockFile = c.aliveHeld ? left / ".vexlo-alive" : left;
            const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0) << lockFile;
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            held.push_back(fd);
        }
        if (!c.removed) staying.emplace_back(c.name);
    }
    TempDir io;
    const Ran ran = Finish(
        Start({"convert", "clip.mp4", "out.ts"}, io, dir.path(), nullptr, tmp.path().c_str()), io);
    for (const int fd : held) ::close(fd);
    EXPECT_EQ(ran.status, 0) << ran.err;
    std::ranges::sort(staying);
    EXPECT_EQ(NamesIn(tmp.path()), staying);
    // What stays keeps all it held.
    for (const LeftCase& c : cases) {
        if (c.removed || !std::filesystem::exists(tmp / c.name)) continue;
        for (const LeftEntry& entry : c.entries) {
            EXPECT_TRUE(
                std::filesystem::exists(std::filesystem::symlink_status(tmp / c.name / entry.name)))
                << c.name << "/" << entry.name;
        }
    }
    EXPECT_EQ(ReadFile(dir / "elsewhere.txt"), "the user's");
}

struct LimitCase {
    const char* name;
    int resource;
    std::vector<rlim_t> limits;
    std::string jobs;
};
VEXLO_PRINT_CASE_AS_NAME(LimitCase)

class SystemLimits : public ::testing::TestWithParam<LimitCase> {};

// Under a low limit of descriptors or processes the batch goes on with what the system
// gives (fewer converters, or none) and ends normally, never aborted: each file it could not
// convert said, the summary, and nothing of its runs left behind (no private directory, no
// hidden file, no empty destination). A process limit binds no one as root: then the
// program runs as another user.
TEST_P(SystemLimits, EndWithAMessageAndLeaveNothing) {
    const LimitCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers probe memory through a pipe of their own: under a few descriptors they
    // report a fault that is not there. The default build runs these cases.
    if (c.resource == RLIMIT_NOFILE) GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    TempDir dir, tmp;
    const std::vector<std::string> sources{"a.mp4", "b.mp4", "c.mp4", "d.mp4"};
    for (const std::string& source : sources) test::WriteFile(dir / source, "video");
    test::InstallStandIn(dir, "");
    std::optional<uid_t> asUser;
    if (c.resource == RLIMIT_NPROC && ::geteuid() == 0) {
        asUser = test::kAnotherUser;
        test::GiveAway(dir.path(), *asUser);
        test::GiveAway(tmp.path(), *asUser);
    }
    for (const rlim_t limit : c.limits) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        std::filesystem::remove_all(dir / "out");
        std::vector<std::string> args{"convert", "--jobs", c.jobs, "--out-dir", "out"};
        args.insert(args.end(), sources.begin(), sources.end());
        TempDir io;
        const Ran ran =
            Finish(Start(args, io, dir.path(), nullptr, tmp.path().c_str(), false, asUser,
                         [&] {
                             // Only the standard streams, whoever runs the test.
                             for (int fd = 3; fd < 1024; ++fd) ::close(fd);
                             const rlimit lowered{limit, limit};
                             ::setrlimit(c.resource, &lowered);
                         }),
                   io);
        ASSERT_TRUE(ran.status == 0 || ran.status == 1) << ran.status << ran.out << ran.err;
        EXPECT_NE((ran.out + ran.err).find(" of 4 files converted"), std::string::npos)
            << ran.out << ran.err;
        // A shell that could not start ffmpeg says so; the stand-in itself never fails.
        EXPECT_EQ(ran.err.find("ffmpeg ended with status"), std::string::npos) << ran.err;
        // The process limit, which the system's words only hint at, is named, with what
        // raises it ("Too many open files" says its own).
        std::istringstream lines(ran.out + ran.err);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("Resource temporarily unavailable") != std::string::npos) {
                EXPECT_NE(line.find("(ulimit -u)"), std::string::npos) << line;
            }
        }
        EXPECT_EQ(NamesIn(tmp.path()), std::vector<std::string>{}) << ran.err;
        std::size_t converted = 0;
        for (const std::string& name : NamesIn(dir / "out")) {
            EXPECT_TRUE(name.ends_with(".ts") && !name.starts_with(".")) << name << ran.err;
            EXPECT_EQ(ReadFile(dir / "out" / name), "ts") << name << ran.err;
            ++converted;
        }
        EXPECT_EQ(ran.status == 0, converted == sources.size()) << ran.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SystemLimits,
    ::testing::Values(LimitCase{"DescriptorsOneAtATime",
                                RLIMIT_NOFILE,
                                {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 24},
                                "1"},
                      LimitCase{"DescriptorsFourAtOnce",
                                RLIMIT_NOFILE,
                                {6, 8, 10, 12, 13, 14, 15, 16, 18, 20, 24, 28, 32},
                                "4"},
                      LimitCase{"ProcessesFourAtOnce", RLIMIT_NPROC, {1, 2, 3, 4, 5, 6}, "4"}),
    [](const auto& p) { return std::string(p.param.name); });

// Stopping deletes only what this run made.
TEST(CommandLineSafety, AStopKeepsADestinationTheConverterHasNotOpened) {
    TempDir dir, io;
    test::WriteFile(dir / "clip.mp4", "video");
    test::WriteFile(dir / "out.ts", "the user's earlier output");
    ASSERT_EQ(::mkfifo((dir / "fifo.ts").c_str(), 0600), 0);
    // A converter still waiting for its input: it has not touched its output yet.
    test::WriteFile(dir / "ffmpeg", "#!/bin/sh\necho $$ > pid\nsleep 60\n", true);
    for (const char* destination : {"out.ts", "fifo.ts"}) {
        std::filesystem::remove(dir / "pid");
        const pid_t pid = Start({"convert", "clip.mp4", "-o", destination}, io, dir.path());
        ASSERT_TRUE(WaitForPid(dir / "pid"));
        ::kill(pid, SIGTERM);
        const Ran ran = Finish(pid, io);
        EXPECT_EQ(ran.status, 130) << destination << ran.err;
        EXPECT_EQ(ran.err.find(" was removed."), std::string::npos) << ran.err;
    }
    EXPECT_EQ(ReadFile(dir / "out.ts"), "the user's earlier output");
    struct stat st {};
    EXPECT_EQ(::stat((dir / "fifo.ts").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Two runs into one destination: the first, of long.mp4, is under way (its stand-in has
// written part of its output and works on); quick.mp4 converts at once.
class TwoRunsIntoOne : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteFile(dir / "long.mp4", "video");
        test::WriteFile(dir / "quick.mp4", "video");
        test::WriteFile(dir / "ffmpeg",
                        "#!/bin/sh\nfor a in \"$@\"; do out=$a; done\n"
                        "case \"$*\" in *long.mp4*) printf partial > \"${out#file:}\"; "
                        "echo $$ > pid; sleep 60;; esac\n"
                        "printf ts > \"${out#file:}\"\n",
                        true);
        first = Start({"convert", "long.mp4", "out.ts"}, io, dir.path());
        ASSERT_TRUE(WaitForPid(dir / "pid"));
    }

    TempDir dir, io;
    pid_t first = -1;
};

// A run that ends without converting removes only the destination its lock made: when that
// was removed meanwhile and another run converted into the name, the other run's output stays.
TEST_F(TwoRunsIntoOne, ARunEndingUnconvertedLeavesAnotherRunsOutputUnderItsName) {
    // The empty file the first run's lock made and the hidden one, removed as a user
    // cleaning the folder may remove them.
    ASSERT_TRUE(std::filesystem::remove(dir / "out.ts"));
    ASSERT_TRUE(std::filesystem::remove(dir / ".out.ts.vexlo-part"));
    const Ran second = RunVexlo({"convert", "quick.mp4", "out.ts"}, dir.path());
    EXPECT_EQ(second.status, 0) << second.out << second.err;
    ::kill(first, SIGTERM);
    const Ran ran = Finish(first, io);
    EXPECT_EQ(ran.status, 130) << ran.err;
    EXPECT_EQ(ReadFile(dir / "out.ts"), "ts");
}

// The hidden file another run's ffmpeg is writing is no leftover of a killed run, also when
// the destination's name no longer leads to the file that run locked: it stays, and the
// second run into that destination is refused.
TEST_F(TwoRunsIntoOne, APartialOutputBeingWrittenIsNoOtherRunsLeftover) {
    ASSERT_TRUE(std::filesystem::remove(dir / "out.ts"));
    const Ran second = RunVexlo({"convert", "quick.mp4", "out.ts"}, dir.path());
    EXPECT_EQ(second.status, 1) << second.out << second.err;
    EXPECT_NE(second.err.find("Another conversion is writing"), std::string::npos) << second.err;
    EXPECT_EQ(ReadFile(dir / ".out.ts.vexlo-part"), "partial");
    ::kill(first, SIGTERM);
    const Ran ran = Finish(first, io);
    EXPECT_EQ(ran.status, 130) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(dir / ".out.ts.vexlo-part"));
}

// Each command-line run keeps its converter script and log in a private directory of its
// own: two runs started together into one directory never meet, and both convert.
TEST(CommandLineSafety, TwoRunsIntoOneDirectoryNeverShareIt) {
    TempDir dir;
    test::WriteFile(dir / "a.mp4", "video");
    test::WriteFile(dir / "b.mp4", "video");
    // Each stand-in holds on until both have started, so that the two runs overlap.
    test::WriteFile(
        dir / "ffmpeg",
        "#!/bin/sh\nfor a in \"$@\"; do out=$a; done\nname=${out##*/.}\n"
        ": > \"${name%.vexlo-part}.started\"\n"
        "i=0; while { [ ! -e a.ts.started ] || [ ! -e b.ts.started ]; } && [ $i -lt 1000 ]; "
        "do sleep 0.02; i=$((i+1)); done\n"
        "printf ts > \"${out#file:}\"\n",
        true);
    for (int trial = 0; trial < 5; ++trial) {
        for (const char* name : {"a.ts", "b.ts", "a.ts.started", "b.ts.started"}) {
            std::filesystem::remove(dir / name);
        }
        TempDir ioA, ioB;
        const pid_t a = Start({"convert", "a.mp4", "a.ts"}, ioA, dir.path());
        const pid_t b = Start({"convert", "b.mp4", "b.ts"}, ioB, dir.path());
        const Ran ranA = Finish(a, ioA);
        const Ran ranB = Finish(b, ioB);
        EXPECT_EQ(ranA.status, 0) << ranA.err;
        EXPECT_EQ(ranB.status, 0) << ranB.err;
        EXPECT_EQ(ReadFile(dir / "a.ts"), "ts");
        EXPECT_EQ(ReadFile(dir / "b.ts"), "ts");
        EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
        EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
    }
}

// Two converters writing one file would leave a mix of both, each run saying it converted.
// While one writes it, a run into that file under any spelling is refused.
TEST(CommandLineSafety, AFileBeingWrittenIsNoOtherRunsDestination) {
    TempDir dir, io, temporary;
    test::WriteFile(dir / "clip.mp4", "video");
    std::filesystem::create_directory(dir / "out");
    std::filesystem::create_directory_symlink(dir / "out", dir / "link");
    std::filesystem::create_symlink(dir / "out" / "clip.ts", dir / "alias.ts");
    test::WriteFile(dir / "out" / "clip.ts", "an earlier output");
    std::filesystem::create_hard_link(dir / "out" / "clip.ts", dir / "hard.ts");
    // The first stand-in to note its pid works on until told to end; the others end at once.
    test::WriteFile(
        dir / "ffmpeg",
        "#!/bin/sh\nhere=$(dirname \"$0\")\nfor a in \"$@\"; do out=$a; done\n"
        "printf partial > \"${out#file:}\"\n"
        "if (set -C; echo $$ > \"$here/pid\") 2>/dev/null; then\n"
        "  i=0; while [ ! -e \"$here/go\" ] && [ $i -lt 1000 ]; do sleep 0.02; i=$((i+1)); done\n"
        "fi\n"
        "printf ts > \"${out#file:}\"\n",
        true);
    // Every other run with a temporary directory of its own: the lock is the file's, not
    // the environment's.
    int runs = 0;
    const auto run = [&](const std::string& destination) {
        TempDir runIo, ownTemporary;
        const TempDir& chosen = ++runs % 2 ? temporary : ownTemporary;
        return Finish(Start({"convert", "clip.mp4", "-o", destination}, runIo, dir.path(), nullptr,
                            chosen.path().c_str()),
                      runIo);
    };
    const pid_t first = Start({"convert", "clip.mp4", "-o", "out/clip.ts"}, io, dir.path(), nullptr,
                              temporary.path().c_str());
    for (int i = 0; i < 500 && ReadFile(dir / "pid").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(ReadFile(dir / "pid").empty());
    const pid_t converter = std::stoi(ReadFile(dir / "pid"));
    const std::string same[] = {"out/clip.ts",  "./out/../out/clip.ts",
                                "link/clip.ts", "alias.ts",
                                "hard.ts",      (dir / "out" / "clip.ts").string()};
    for (const std::string& destination : same) {
        const Ran refused = run(destination);
        EXPECT_EQ(refused.status, 1) << destination << refused.err;
        EXPECT_NE(refused.err.find("Another conversion is writing "), std::string::npos)
            << destination << refused.err;
    }
    EXPECT_EQ(run("out/other.ts").status, 0);  // the lock is the file's, not its directory's

    // The command line killed outright takes its converter with it, and the file is free.
    ::kill(first, SIGKILL);
    Finish(first, io);
    ASSERT_TRUE(ProcessGone(converter));
    test::WriteFile(dir / "go", "");
    const Ran after = run("link/clip.ts");
    EXPECT_EQ(after.status, 0) << after.err;
}

// A destination that is a link of the user's: the output goes where it leads, and the link
// stays. ffmpeg writes a partial file beside the file the link leads to: a failure removes
// that and leaves the earlier output as it was; a link that leads nowhere yet is taken like
// the file it will make.
TEST(CommandLineSafety, ADestinationThatIsALinkKeepsTheLinkAndIsTakenToo) {
    TempDir dir, io;
    test::WriteFile(dir / "clip.mp4", "video");
    test::WriteFile(dir / "real.ts", "an earlier output");
    std::filesystem::create_symlink("real.ts", dir / "link.ts");
    std::filesystem::create_symlink("later.ts", dir / "dangling.ts");
    test::WriteFile(
        dir / "ffmpeg",
        "#!/bin/sh\nhere=$(dirname \"$0\")\nfor a in \"$@\"; do out=$a; done\n"
        "printf partial > \"${out#file:}\"\n"
        "if [ \"${out##*/}\" = .real.ts.vexlo-part ]; then exit 1; fi\n"
        "if (set -C; echo $$ > \"$here/pid\") 2>/dev/null; then\n"
        "  i=0; while [ ! -e \"$here/go\" ] && [ $i -lt 1000 ]; do sleep 0.02; i=$((i+1)); done\n"
        "fi\n",
        true);
    const Ran failed = RunVexlo({"convert", "clip.mp4", "-o", "link.ts"}, dir.path());
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_NE(failed.err.find(" was removed."), std::string::npos) << failed.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ts"));
    EXPECT_EQ(ReadFile(dir / "real.ts"), "an earlier output");
    EXPECT_FALSE(std::filesystem::exists(dir / ".real.ts.vexlo-part"));

    const pid_t first = Start({"convert", "clip.mp4", "dangling.ts"}, io, dir.path());
    for (int i = 0; i < 500 && ReadFile(dir / "pid").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const Ran second = RunVexlo({"convert", "clip.mp4", "later.ts"}, dir.path());
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_NE(second.err.find("Another conversion is writing "), std::string::npos) << second.err;
    test::WriteFile(dir / "go", "");
    EXPECT_EQ(Finish(first, io).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.ts"));
    EXPECT_EQ(ReadFile(dir / "later.ts"), "partial");
}

// Another user's file or link under a destination's name, in a folder others may write in,
// is no conversion of the user's: -n does not pass it over as done, the run refuses it and
// leaves it, and the batch does not end as if all were well.
TEST(CommandLineSafety, SkippingTakesNoOtherUsersFileForAFinishedOne) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    TempDir dir;
    for (const char* source : {"clip.mp4", "long.mp4"}) test::WriteFile(dir / source, "video");
    test::InstallStandIn(dir, "");
    test::WriteFile(dir / "precious", "the user's");
    const std::filesystem::path shared = dir / "shared";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    test::WriteFile(shared / "clip.ts", "planted");
    std::filesystem::create_symlink(dir / "precious", shared / "long.ts");
    for (const char* planted : {"clip.ts", "long.ts"}) {
        ASSERT_EQ(::lchown((shared / planted).c_str(), test::kAnotherUser, test::kAnotherUser), 0);
    }
    const Ran ran =
        RunVexlo({"convert", "-n", "--out-dir", "shared", "clip.mp4", "long.mp4"}, dir.path());
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    EXPECT_EQ((ran.out + ran.err).find("kipped"), std::string::npos) << ran.out << ran.err;
    EXPECT_NE((ran.out + ran.err).find("0 of 2 files converted."), std::string::npos)
        << ran.out << ran.err;
    EXPECT_EQ(ReadFile(shared / "clip.ts"), "planted");
    EXPECT_TRUE(std::filesystem::is_symlink(shared / "long.ts"));
    EXPECT_EQ(ReadFile(dir / "precious"), "the user's");
}

TEST(CommandLineSafety, BatchCollisionsAndEmptyNamesAreUsageErrors) {
    TempDir dir;
    std::filesystem::create_directories(dir / "x");
    std::filesystem::create_directories(dir / "out");
    test::WriteFile(dir / "a.mp4", "video");
    test::WriteFile(dir / "x/a.mkv", "video");
    test::WriteFile(dir / "b.mp4", "video");
    const Ran collide = RunVexlo({"convert", "--out-dir", "out", "a.mp4", "x/a.mkv"}, dir.path());
    EXPECT_EQ(collide.status, 2);
    EXPECT_NE(collide.err.find("would both become out/a.ts"), std::string::npos) << collide.err;
    const Ran empty = RunVexlo({"convert", "--out-dir", "", "a.mp4", "b.mp4"}, dir.path());
    EXPECT_EQ(empty.status, 2) << empty.out << empty.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "b.mp4.ts"));
    EXPECT_EQ(ReadFile(dir / "b.mp4"), "video");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
    // An empty SOURCE or DESTINATION: UnclearUsage (cli_test.cpp).
}

// A destination without a directory is in the current directory, not next to the source.
TEST(CommandLineSafety, ADestinationWithoutDirectoryIsInTheCurrentDirectory) {
    TempDir dir;
    std::filesystem::create_directories(dir / "sub");
    test::WriteFile(dir / "sub/a.mp4", "video");
    test::WriteFile(dir / "sub/a.ts", "keep me");
    test::InstallStandIn(dir, "");
    const Ran ran = RunVexlo({"convert", "sub/a.mp4", "a.ts"}, dir.path());
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ReadFile(dir / "sub/a.ts"), "keep me");
    EXPECT_EQ(ReadFile(dir / "a.ts"), "ts");
    EXPECT_NE(ran.out.find("-> " + (dir / "a.ts").string()), std::string::npos) << ran.out;
}

// A million log lines and one line of 100 MB without a line end: memory stays flat.
// An ffmpeg in the start-up directory that other users may change is passed over, and the
// command line says so without --verbose too, once, whatever number of files.
TEST(CommandLineSafety, APlantedFfmpegInTheStartUpDirectoryIsSkippedAndSaid) {
    TempDir dir;
    test::MakeClip(dir / "clip.mp4");
    test::WriteFile(dir / "ffmpeg", "#!/bin/sh\ntouch \"$(dirname \"$0\")/planted-ran\"\n");
    ASSERT_EQ(::chmod((dir / "ffmpeg").c_str(), 0777), 0);
    const Ran ran = RunVexlo({"convert", "clip.mp4", "out.ts"}, dir.path());
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    const std::string said = "Not running " + (dir / "ffmpeg").string() +
                             " : other users may change it; looking for ffmpeg in the next place.";
    EXPECT_NE(ran.err.find(said), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find(said), ran.err.rfind(said)) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "planted-ran"));
    EXPECT_TRUE(test::IsTransportStream(dir / "out.ts"));
}

TEST(CommandLineSafety, MemoryStaysFlatHoweverLongTheLog) {
    TempDir dir, io;
    test::WriteFile(dir / "clip.mp4", "video");
    test::InstallStandIn(dir,
                         "yes 'frame=1 fps=1 q=1 size=1kB time=00:00:01.00 bitrate=1' | "
                         "head -n 1000000 >&2\nhead -c 100000000 /dev/zero | tr '\\0' x >&2\n"
                         "exit 0\n");
    // Under AddressSanitizer freed memory is held back for a while; without that the
    // program's own use shows.
    const char* saved = std::getenv("ASAN_OPTIONS");
    const std::string savedOptions = saved ? saved : "";
    ::setenv("ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0", 1);
    const pid_t pid = Start({"convert", "clip.mp4", "out.ts"}, io, dir.path());
    if (saved) {
        ::setenv("ASAN_OPTIONS", savedOptions.c_str(), 1);
    } else {
        ::unsetenv("ASAN_OPTIONS");
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(io / "stderr");
    // ru_maxrss in kB: the program and its stand-in each stay far below the log's size.
    EXPECT_LT(usage.ru_maxrss, 80 * 1024) << "peak " << usage.ru_maxrss << " kB";
}

}  // namespace
}  // namespace vexlo
