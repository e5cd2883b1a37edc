// Runs under attack with real processes: other users' files in a shared directory,
// links to the run's own files, a planted ffmpeg, a killed shell, a converter that claims
// success without a result, and the ways a run can end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "core/common/messages.h"
#include "support/named_case.h"
#include "support/native_run.h"
#include "support/unprivileged.h"

namespace vexlo {
namespace {

using test::InstallStandIn;
using test::kAnotherUser;
using test::NativeRun;
using test::TempDir;

// Whether every child of this process has ended and waits to be collected.
bool AllChildrenEnded() {
    const std::string self = std::to_string(::getpid());
    std::istringstream children(test::ReadFile("/proc/" + self + "/task/" + self + "/children"));
    for (std::string child; children >> child;) {
        const std::string stat = test::ReadFile("/proc/" + child + "/stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z') {
            return false;
        }
    }
    return true;
}

class SafetyRun : public ::testing::Test {
protected:
    SafetyRun() { test::WriteFile(dir / "clip.mp4", "video"); }
    std::wstring Source() const { return dir.Wide("clip.mp4"); }
    std::wstring Destination() const { return dir.Wide("clip.ts"); }
    bool Exists(const char* name) const { return std::filesystem::exists(dir / name); }
    const RunOutcome& Outcome(const NativeRun& run) const { return *run.dlg.LastOutcome(); }

    TempDir dir;
};

// Another user's empty script or log in a shared sticky directory, or one that others may
// write, is never reused: the run is refused and the file left as it was.
TEST_F(SafetyRun, RunFilesThatOthersOwnOrMayWriteAreNeverReused) {
    InstallStandIn(dir, "exit 0\n");
    ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
    for (const char* name : {"vexloCmd.bat", "log.txt"}) {
        for (const bool foreign : {false, true}) {
            if (foreign && ::geteuid() != 0) continue;  // only root can give a file away
            test::WriteFile(dir / name, "");
            ASSERT_EQ(::chmod((dir / name).c_str(), 0666), 0);
            if (foreign) {
                ASSERT_EQ(::chown((dir / name).c_str(), kAnotherUser, kAnotherUser), 0);
            }
            NativeRun run(dir.wide());
            run.Convert(Source(), Destination());
            EXPECT_EQ(Outcome(run).kind, RunOutcome::Kind::Refused) << name;
            EXPECT_EQ(Outcome(run).message, messages::NotUsersAlone(dir.Wide(name)));
            EXPECT_TRUE(Exists(name));
            EXPECT_FALSE(Exists("clip.ts"));
            std::filesystem::remove(dir / name);
        }
    }
}

// A destination another user planted in a shared directory, as a file of theirs or as a
// link to a file of the user's, is refused: nothing is written through it.
TEST_F(SafetyRun, ADestinationAnotherUserPlantedIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    InstallStandIn(dir, "for a; do out=${a#file:}; done\nprintf ts > \"$out\"\nexit 0\n");
    ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
    test::WriteFile(dir / "mine.txt", "the user's only copy");
    // Their file; their link to the user's file; the user's own link to their file that
    // anyone may write (what counts is the file written, not the link's owner).
    enum class Planted { TheirFile, TheirLink, OwnLinkToTheirFile };
    for (const Planted planted :
         {Planted::TheirFile, Planted::TheirLink, Planted::OwnLinkToTheirFile}) {
        switch (planted) {
            case Planted::TheirFile:
                test::WriteFile(dir / "clip.ts", "theirs");
                ASSERT_EQ(::chown((dir / "clip.ts").c_str(), kAnotherUser, kAnotherUser), 0);
                break;
            case Planted::TheirLink:
                std::filesystem::create_symlink(dir / "mine.txt", dir / "clip.ts");
                ASSERT_EQ(::lchown((dir / "clip.ts").c_str(), kAnotherUser, kAnotherUser), 0);
                break;
            case Planted::OwnLinkToTheirFile:
                test::WriteFile(dir / "theirs.txt", "their file");
                ASSERT_EQ(::chown((dir / "theirs.txt").c_str(), kAnotherUser, kAnotherUser), 0);
                ASSERT_EQ(::chmod((dir / "theirs.txt").c_str(), 0666), 0);
                std::filesystem::create_symlink(dir / "theirs.txt", dir / "clip.ts");
                break;
        }
        NativeRun run(dir.wide());
        run.Convert(Source(), Destination());
        const int which = static_cast<int>(planted);
        if (planted == Planted::OwnLinkToTheirFile) {
            EXPECT_NE(Outcome(run).kind, RunOutcome::Kind::Converted) << which;
            EXPECT_NE(Outcome(run).message.find(Destination()), std::wstring::npos)
                << test::Narrow(Outcome(run).message);
            EXPECT_EQ(test::ReadFile(dir / "theirs.txt"), "their file");
        } else {
            EXPECT_EQ(Outcome(run).kind, RunOutcome::Kind::Refused) << which;
            EXPECT_EQ(Outcome(run).message, messages::NotUsersAlone(Destination()));
        }
        EXPECT_EQ(test::ReadFile(dir / "mine.txt"), "the user's only copy");
        std::filesystem::remove(dir / "clip.ts");
    }
}

// The script and the log the converter sees are the user's alone.
TEST_F(SafetyRun, TheRunsOwnFilesAreNewAndTheUsersAlone) {
    InstallStandIn(dir,
                   "stat -c %a \"$(dirname \"$0\")/vexloCmd.bat\" \"$(dirname \"$0\")/log.txt\" "
                   "> \"$(dirname \"$0\")/modes\"\nexit 0\n");
    NativeRun run(dir.wide());
    run.Convert(Source(), Destination());
    EXPECT_EQ(Outcome(run).kind, RunOutcome::Kind::Converted);
    EXPECT_EQ(test::ReadFile(dir / "modes"), "600\n600\n");
}

// The shell opens the converter log by name after the run has made it. Where another user
// may rename what a folder holds (a folder of theirs, or one that others may write without
// the sticky bit, the work directory or any folder above it), they could put a link in its
// place meanwhile and have ffmpeg's messages overwrite the file it leads to. Such a work
// directory is not used: the run is refused before any file is made.
struct ForeignFolderCase {
    const char* name;
    const char* folder;  // below the test's directory; the work directory is "run"
    mode_t mode;
    uid_t owner;  // kSelf for the user
    bool refused;
};
constexpr uid_t kSelf = static_cast<uid_t>(-1);
VEXLO_PRINT_CASE_AS_NAME(ForeignFolderCase)

class ForeignFolders : public SafetyRun, public ::testing::WithParamInterface<ForeignFolderCase> {};

TEST_P(ForeignFolders, AreNeverAWorkDirectory) {
    const ForeignFolderCase& c = GetParam();
    if (c.owner != kSelf && ::geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
    const std::filesystem::path work = dir / "parent" / "run";
    std::filesystem::create_directories(work);
    InstallStandIn(dir, "exit 0\n");
    const std::filesystem::path folder = dir / c.folder;
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    if (c.owner != kSelf) {
        ASSERT_EQ(::chown(folder.c_str(), c.owner, c.owner), 0);
    }
    NativeRun run(dir.wide());
    run.Convert(Source(), test::Widen((work / "clip.ts").string()));
    if (c.refused) {
        EXPECT_EQ(Outcome(run).kind, RunOutcome::Kind::Refused) << Outcome(run).message;
        EXPECT_NE(Outcome(run).message.find(dir.Wide(c.folder)), std::wstring::npos)
            << test::Narrow(Outcome(run).message);
        EXPECT_FALSE(std::filesystem::exists(work / "log.txt"));
        EXPECT_FALSE(std::filesystem::exists(work / "vexloCmd.bat"));
        EXPECT_FALSE(std::filesystem::exists(work / "clip.ts"));
    } else {
        EXPECT_EQ(Outcome(run).kind, RunOutcome::Kind::Converted)
            << test::Narrow(Outcome(run).message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SafetyRun, ForeignFolders,
    ::testing::Values(
        ForeignFolderCase{"WritableByAll", "parent/run", 0777, kSelf, true},
        ForeignFolderCase{"WritableByTheGroup", "parent/run", 0770, kSelf, true},
        ForeignFolderCase{"AnotherUsers", "parent/run", 0755, kAnotherUser, true},
        ForeignFolderCase{"AboveWritableByAll", "parent", 0777, kSelf, true},
        ForeignFolderCase{"AboveAnotherUsers", "parent", 0755, kAnotherUser, true},
        ForeignFolderCase{"SharedWithTheStickyBit", "parent/run", 01777, kSelf, false},
        ForeignFolderCase{"AboveSharedWithTheStickyBit", "parent", 01777, kSelf, false}),
    ::testing::PrintToStringParamName());

// The destination, or the source, as another name of the converter log or the script.
TEST_F(SafetyRun, ADestinationThatIsTheLogOrTheScriptIsRefused) {
    InstallStandIn(dir, "exit 0\n");
    for (const char* target : {"log.txt", "vexloCmd.bat"}) {
        std::filesystem::create_symlink(target, dir / "link.ts");
        NativeRun run(dir.wide());
        run.Convert(Source(), dir.Wide("link.ts"));
        EXPECT_EQ(Outcome(run).kind, RunOutcome::Kind::Refused) << target;
        EXPECT_EQ(Outcome(run).message, messages::IsRunFile(dir.Wide(target)));
        EXPECT_FALSE(Exists("log.txt"));
        EXPECT_FALSE(Exists("vexloCmd.bat"));
        std::filesystem::remove(dir / "link.ts");
    }
}

// An ffmpeg that another user could have put or changed in the start-up directory is
// skipped, with a line saying so; the one on the PATH runs instead.
TEST_F(SafetyRun, APlantedFfmpegInTheStartUpDirectoryIsSkipped) {
    InstallStandIn(dir, "touch \"$(dirname \"$0\")/planted-ran\"\nexit 0\n");
    ASSERT_EQ(::chmod((dir / "ffmpeg").c_str(), 0777), 0);
    const ConverterLocation where = NativeLauncher().LocateConverter(dir.wide());
    ASSERT_TRUE(where.path);
    EXPECT_NE(*where.path, dir.Wide("ffmpeg"));
    EXPECT_EQ(where.skipped, dir.Wide("ffmpeg"));
    EXPECT_EQ(where.skippedWhy, ConverterSkip::OthersMayChange);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod((dir / "ffmpeg").c_str(), 0755), 0);
        ASSERT_EQ(::chown((dir / "ffmpeg").c_str(), kAnotherUser, kAnotherUser), 0);
        EXPECT_EQ(NativeLauncher().LocateConverter(dir.wide()).skippedWhy,
                  ConverterSkip::OwnedByAnotherUser);
    }
    const ConverterLocation skipped = NativeLauncher().LocateConverter(dir.wide());
    NativeRun run(dir.wide());
    run.Convert(Source(), Destination());
    EXPECT_EQ(run.window.PaneText().rfind(
                  messages::ConverterSkipped(skipped.skipped, skipped.skippedWhy) + L"\r\n", 0),
              0u)
        << test::Narrow(run.window.PaneText());
    EXPECT_FALSE(Exists("planted-ran"));
}

// The script runs ffmpeg by its name: an ffmpeg of the user's in a folder where another user
// may put another file under that name (a folder others may write without the sticky bit, a
// folder of theirs, either one where a link of the user's leads) is passed over, naming
// that folder; in a folder with the sticky bit it is the user's alone and runs.
TEST_F(SafetyRun, AnFfmpegWhoseNameOthersMayMakeLeadElsewhereIsSkipped) {
    const std::filesystem::path start = dir / "start", tools = dir / "tools";
    std::filesystem::create_directories(start);
    std::filesystem::create_directories(tools);
    test::WriteFile(tools / "ffmpeg", "#!/bin/sh\n", true);
    struct Case {
        const char* name;
        std::filesystem::path folder;  // the folder others may change, or none
        mode_t mode;
        bool theirs;
        bool link;
    };
    for (const Case& c :
         {Case{"open", start, 0777, false, false},
          Case{"open, through a link", tools, 0777, false, true},
          Case{"sticky", {}, 01777, false, false}, Case{"another user's", start, 0755, true, false},
          Case{"another user's, through a link", tools, 0755, true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.theirs && ::geteuid() != 0) continue;  // only root gives a folder away
        std::filesystem::remove(start / "ffmpeg");
        if (c.link) {
            std::filesystem::create_symlink(tools / "ffmpeg", start / "ffmpeg");
        } else {
            test::WriteFile(start / "ffmpeg", "#!/bin/sh\n", true);
        }
        const std::filesystem::path changed = c.folder.empty() ? start : c.folder;
        ASSERT_EQ(::chmod(changed.c_str(), c.mode), 0);
        if (c.theirs) {
            ASSERT_EQ(::chown(changed.c_str(), kAnotherUser, kAnotherUser), 0);
        }
        const ConverterLocation where = NativeLauncher().LocateConverter(start.wstring());
        ASSERT_EQ(::chmod(changed.c_str(), 0755), 0);
        ASSERT_EQ(::chown(changed.c_str(), ::geteuid(), ::getegid()), 0);
        ASSERT_TRUE(where.path);
        if (c.folder.empty()) {
            EXPECT_EQ(*where.path, start.wstring() + L"/ffmpeg");
            continue;
        }
        EXPECT_NE(*where.path, start.wstring() + L"/ffmpeg");
        EXPECT_EQ(where.skipped, start.wstring() + L"/ffmpeg");
        EXPECT_EQ(where.skippedWhy, ConverterSkip::OthersMayReplace);
        EXPECT_EQ(where.skippedVia, c.folder.wstring());
    }
}

// The shell that runs the script is killed while ffmpeg goes on: the whole converter
// stops, and the message says which process ended.
TEST_F(SafetyRun, AKilledShellStopsFfmpegAndIsSaid) {
    InstallStandIn(dir, "kill -9 $PPID\nsleep 3\ntouch \"$(dirname \"$0\")/went-on\"\n");
    NativeRun run(dir.wide());
    run.Convert(Source(), Destination());
    EXPECT_EQ(Outcome(run).kind, RunOutcome::Kind::Failed);
    EXPECT_EQ(Outcome(run).exit.kind, ConverterExit::Kind::ShellSignalled);
    EXPECT_EQ(Outcome(run).exit.code, 9);
    EXPECT_EQ(Outcome(run).message.rfind(
                  messages::ConversionFailed({ConverterExit::Kind::ShellSignalled, 9}), 0),
              0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_FALSE(Exists("went-on"));
}

// Status 0 is not enough: no output, or an empty one, is a failure.
TEST_F(SafetyRun, SuccessWithoutAnOutputIsAFailure) {
    for (const char* ending :
         {"exit 0\n", "for a in \"$@\"; do out=$a; done; : > \"${out#file:}\"\n"}) {
        InstallStandIn(dir, ending, false);
        NativeRun run(dir.wide());
        run.Convert(Source(), Destination());
        EXPECT_EQ(Outcome(run).kind, RunOutcome::Kind::Failed) << ending;
        EXPECT_EQ(Outcome(run).message.rfind(messages::kNoOutput, 0), 0u);
        EXPECT_FALSE(Exists("clip.ts"));
    }
}

// A stop that comes after the converter has finished: the conversion counts.
TEST_F(SafetyRun, AStopAfterTheConverterFinishedKeepsTheConversion) {
    InstallStandIn(dir, "touch \"$(dirname \"$0\")/done\"\nexit 0\n");
    NativeRun run(dir.wide());
    run.window.SetItemText(IDC_EDIT_SOURCE, Source());
    run.window.SetItemText(IDC_EDIT_DEST, Destination());
    run.window.SetCurSel(IDC_BITRATE, 0);
    run.dlg.OnBnClickedConvert();
    // The converter's shell has ended (and waits, uncollected, for the program).
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ended = Exists("done") && AllChildrenEnded();
    }
    ASSERT_TRUE(ended);
    run.dlg.StopRun();
    EXPECT_EQ(Outcome(run).kind, RunOutcome::Kind::Converted);
    EXPECT_EQ(test::ReadFile(dir / "clip.ts"), "ts");
    EXPECT_FALSE(Exists("log.txt"));
    EXPECT_FALSE(Exists("vexloCmd.bat"));
}

// A window closed while its converter runs on (the user let it finish): the directory
// stays taken, so another window's run into it is refused until the converter ends.
TEST_F(SafetyRun, AWindowClosedDuringARunLeavesTheDirectoryTaken) {
    InstallStandIn(dir, "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.05; done\n");
    {
        NativeRun first(dir.wide());
        first.window.closeAnswer = CloseAnswer::LetItFinish;
        first.window.SetItemText(IDC_EDIT_SOURCE, Source());
        first.window.SetItemText(IDC_EDIT_DEST, Destination());
        first.window.SetCurSel(IDC_BITRATE, 0);
        first.dlg.OnBnClickedConvert();
        ASSERT_TRUE(first.dlg.IsRunInProgress());
        EXPECT_TRUE(first.dlg.OnClose());
        EXPECT_EQ(first.window.closeQuestions, 1);
    }
    NativeRun second(dir.wide());
    second.Convert(Source(), dir.Wide("other.ts"));
    EXPECT_EQ(Outcome(second).kind, RunOutcome::Kind::Refused);
    EXPECT_EQ(Outcome(second).message, messages::WorkDirectoryBusy(dir.wide()));
    test::WriteFile(dir / "go", "");
    bool free = false;
    for (int i = 0; i < 300 && !free; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        free = NativeLauncher().LockWorkDirectory(dir.wide()).status == LockResult::Status::Locked;
    }
    EXPECT_TRUE(free);
}

// Another thread's converter starting at the wrong moment holds copies of every descriptor
// of the program until it runs ffmpeg (as a batch's converters do on their threads). A run
// that has ended leaves nothing taken all the same: the next run into the same directory
// and the same destination is not refused.
TEST_F(SafetyRun, ARunThatEndedLeavesNothingTakenWhateverHoldsACopyOfItsDescriptors) {
    InstallStandIn(dir, "exit 0\n");
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    NativeRun first(dir.wide());
    first.window.SetItemText(IDC_EDIT_SOURCE, Source());
    first.window.SetItemText(IDC_EDIT_DEST, Destination());
    first.window.SetCurSel(IDC_BITRATE, 0);
    first.dlg.OnBnClickedConvert();
    ASSERT_TRUE(first.dlg.IsRunInProgress());
    // A child that keeps the copies until told to go, as a spawn keeps them until its exec.
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        char byte;
        ::close(hold[1]);
        (void)!::read(hold[0], &byte, 1);
        ::_exit(0);
    }
    ::close(hold[0]);
    test::FollowDialogRun(first.dlg, first.timers);
    EXPECT_EQ(Outcome(first).kind, RunOutcome::Kind::Converted);

    NativeRun second(dir.wide());
    second.Convert(Source(), Destination());
    EXPECT_EQ(Outcome(second).kind, RunOutcome::Kind::Converted)
        << test::Narrow(Outcome(second).message);
    ::close(hold[1]);
    int status = 0;
    ::waitpid(holder, &status, 0);
}

}  // namespace
}  // namespace vexlo
