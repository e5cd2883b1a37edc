// Whole runs through the dialog's logic with real processes: stand-in converters that
// write a log on a schedule, go silent, fail or are killed.
#include <gtest/gtest.h>

#include <fstream>

#include "core/common/messages.h"
#include "support/named_case.h"
#include "support/native_run.h"

namespace vexlo {
namespace {

using test::InstallStandIn;
using test::NativeRun;
using test::TempDir;

constexpr const char* kSlowWriter = R"(printf 'ffmpeg version stand-in\n' >&2
printf '  Duration: 00:00:04.00, start: 0.000000, bitrate: 1 kb/s\n' >&2
for t in 1 2 3 4; do sleep 0.2; printf 'frame=%d size=1kB time=00:00:0%d.00 bitrate=1\n' $t $t >&2; done
)";

// The converter starts where the test process stands, so each test stands in its own
// directory: whatever a run makes under a relative name goes away with it.
class StandInRun : public ::testing::Test {
protected:
    StandInRun() {
        test::WriteFile(dir / "clip.mp4", "video");
        std::filesystem::current_path(dir.path());
    }
    ~StandInRun() override { std::filesystem::current_path(previous_); }
    std::wstring Source() const { return dir.Wide("clip.mp4"); }
    std::wstring Destination() const { return dir.Wide("clip.ts"); }
    bool Exists(const char* name) const { return std::filesystem::exists(dir / name); }

    TempDir dir;

private:
    std::filesystem::path previous_ = std::filesystem::current_path();
};

TEST_F(StandInRun, ASlowWriterIsFollowedToConversionOk) {
    InstallStandIn(dir, std::string(kSlowWriter) + "exit 0\n");
    NativeRun run(dir.wide());
    run.window.RecordDisplay(true);
    run.Convert(Source(), Destination());
    ASSERT_TRUE(run.dlg.LastOutcome());
    EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Converted);
    EXPECT_EQ(run.window.PaneText(),
              L"Conversion OK\r\nSaved as " + Destination() + L" (2 bytes)\r\n");
    EXPECT_EQ(run.window.GetItemText(IDC_STATUS), L"00:00:04.00 / 00:00:04.00");
    EXPECT_EQ(run.window.ShownProgress().durationSeconds, 4.0);
    EXPECT_EQ(run.window.ShownProgress().timeSeconds, 4.0);
    EXPECT_EQ(run.window.ShownProgress().Steps(), kProgressSteps);
    EXPECT_FALSE(Exists("log.txt"));
    EXPECT_FALSE(Exists("vexloCmd.bat"));
}

// With no monitor timer left to find it, only the converter's own end can finish the run:
// the loop wakes on it instead of waiting for a tick. (A far-off timer keeps the loop going;
// without the wake the loop would sleep for that hour, past the test's time limit.)
TEST_F(StandInRun, TheConvertersEndWakesTheLoopAtOnce) {
    InstallStandIn(dir, "printf '  Duration: 00:00:01.00, start\\nlast line\\n' >&2\nexit 3\n");
    NativeRun run(dir.wide());
    run.window.SetItemText(IDC_EDIT_SOURCE, Source());
    run.window.SetItemText(IDC_EDIT_DEST, Destination());
    run.dlg.OnBnClickedConvert();
    ASSERT_TRUE(run.dlg.IsRunInProgress());
    run.timers.Kill(TIMER_WATCH);
    run.timers.Kill(TIMER_WAIT_LOG);
    constexpr unsigned kFarOff = 99;
    run.timers.Set(kFarOff, 3600 * 1000);
    test::FollowDialogRun(run.dlg, run.timers);
    EXPECT_FALSE(run.dlg.IsRunInProgress());
    EXPECT_TRUE(run.timers.IsArmed(kFarOff));
    ASSERT_TRUE(run.dlg.LastOutcome());
    EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Failed);
    EXPECT_EQ(run.dlg.LastOutcome()->exit.code, 3);
    EXPECT_NE(run.dlg.LastOutcome()->converterTail.find(L"last line"), std::wstring::npos);
}

TEST_F(StandInRun, ASilentStretchLongerThanTheQuietPeriodIsFollowedOn) {
    InstallStandIn(dir, R"(printf '  Duration: 00:00:09.00, start\n' >&2
sleep 5
printf 'frame=9 time=00:00:09.00 bitrate=1\n' >&2
exit 0
)");
    NativeRun run(dir.wide());
    run.Convert(Source(), Destination());
    EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Converted);
    EXPECT_EQ(run.window.GetItemText(IDC_STATUS), L"00:00:09.00 / 00:00:09.00");
    EXPECT_EQ(run.window.ShownProgress().timeSeconds, 9.0);
    EXPECT_EQ(run.window.ShownProgress().Percent(), 100);
}

struct FailureCase {
    const char* name;
    std::string ending;
    ConverterExit exit;
};
VEXLO_PRINT_CASE_AS_NAME(FailureCase)

class FailedRun : public StandInRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedRun, IsNeverReportedAsSuccess) {
    InstallStandIn(dir, "printf 'clip.mp4: Invalid data found when processing input\\n' >&2\n" +
                            GetParam().ending);
    NativeRun run(dir.wide());
    run.Convert(Source(), Destination());
    ASSERT_TRUE(run.dlg.LastOutcome());
    EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Failed);
    EXPECT_EQ(run.dlg.LastOutcome()->exit.kind, GetParam().exit.kind);
    EXPECT_EQ(run.dlg.LastOutcome()->exit.code, GetParam().exit.code);
    // ffmpeg's messages stay, followed by the failure; the partial output it wrote is gone.
    const std::wstring pane = run.window.PaneText();
    const std::wstring failure = messages::ConversionFailed(GetParam().exit) +
                                 messages::OutputRemoved(Destination()) + L"\r\n";
    EXPECT_FALSE(Exists("clip.ts"));
    EXPECT_EQ(pane.rfind(L"clip.mp4: Invalid data found when processing input\r\n", 0), 0u);
    ASSERT_GE(pane.size(), failure.size());
    EXPECT_EQ(pane.substr(pane.size() - failure.size()), failure);
    EXPECT_FALSE(Exists("log.txt"));
    EXPECT_FALSE(Exists("vexloCmd.bat"));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, FailedRun,
    ::testing::Values(FailureCase{"Status1", "exit 1\n", {ConverterExit::Kind::Exited, 1}},
                      FailureCase{
                          "KilledBySignal", "kill -9 $$\n", {ConverterExit::Kind::Signalled, 9}}),
    [](const auto& p) { return std::string(p.param.name); });

// Runs another script in place of the converter script: one that never makes the log.
class NoLogLauncher : public ProcessLauncher {
public:
    explicit NoLogLauncher(std::wstring script) : script_(std::move(script)) {}
    ConverterLocation LocateConverter(const std::wstring& startDir) override {
        return NativeLauncher().LocateConverter(startDir);
    }
    LockResult LockWorkDirectory(const std::wstring& directory) override {
        return NativeLauncher().LockWorkDirectory(directory);
    }
    LockResult LockDestination(const std::wstring& destination) override {
        return NativeLauncher().LockDestination(destination);
    }
    LaunchResult Launch(const std::wstring&, const FileIdentity&,
                        const std::vector<RunLock*>& locks) override {
        return test::LaunchFile(script_, locks);
    }

private:
    std::wstring script_;
};

// The program makes the log itself; one that is gone before it could be opened is said.
TEST_F(StandInRun, ALogThatCannotBeOpenedIsReported) {
    test::WriteFile(dir / "other.sh",
                    "rm -f \"" + (dir / "log.txt").string() + "\"\nsleep 0.6\nexit 3\n");
    NoLogLauncher launcher(dir.Wide("other.sh"));
    NativeRun run(dir.wide(), launcher);
    run.Convert(Source(), Destination());
    EXPECT_EQ(run.window.PaneText(), std::wstring(messages::kCannotOpenLog) + L"\r\n");
    EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Failed);
    EXPECT_EQ(run.dlg.LastOutcome()->exit.code, 3);
    EXPECT_FALSE(Exists("vexloCmd.bat"));
}

// What keeps ffmpeg from starting is the shell's to say, in its own words without the name
// and line it puts first: a converter it cannot run (its words go to the converter log) or
// a fork that fails (its words go to its own standard error). Never an exit status blamed
// on ffmpeg, and never a failed conversion.
TEST_F(StandInRun, AConverterTheShellCannotStartIsSaidInTheShellsWords) {
    test::WriteFile(dir / "ffmpeg", "#!/nonexistent/interpreter\n", true);
    test::WriteFile(dir / "no-fork.sh", "printf 'sh: 1: Cannot fork\\n' >&2\nexit 2\n");
    NoLogLauncher noFork(dir.Wide("no-fork.sh"));
    const struct {
        ProcessLauncher& launcher;
        std::wstring said;
    } cases[] = {
        {NativeLauncher(), L"Cannot start ffmpeg (" + dir.Wide("ffmpeg") + L": not found) !"},
        {noFork, L"Cannot start ffmpeg (Cannot fork) !"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(test::Narrow(c.said));
        NativeRun run(dir.wide(), c.launcher);
        run.Convert(Source(), Destination());
        ASSERT_TRUE(run.dlg.LastOutcome());
        EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::CouldNotStart);
        const std::wstring pane = run.window.PaneText();
        EXPECT_NE(pane.find(c.said), std::wstring::npos) << test::Narrow(pane);
        EXPECT_EQ(pane.find(L"ended with status"), std::wstring::npos) << test::Narrow(pane);
        EXPECT_FALSE(Exists("clip.ts"));
        EXPECT_FALSE(Exists("log.txt"));
    }
}

// File names are data: a stand-in records the arguments it was given.
TEST_F(StandInRun, HostileFileNamesReachTheConverterUnchangedAndRunNothing) {
    InstallStandIn(
        dir, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
    const std::string name = "a $(touch pwned) `touch pwned2` \" 100% \\ \xC3\xA9t\xC3\xA9 -x udp:";
    test::WriteFile(dir / (name + ".mp4"), "video");
    std::filesystem::create_directory(dir / "-out dir");
    NativeRun run(dir.wide());
    const std::wstring source = dir.Wide(name + ".mp4");
    const std::wstring destination = dir.Wide("-out dir/" + name + ".ts");
    run.Convert(source, destination);
    EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Converted);

    std::ifstream in(dir / "args.txt");
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    ASSERT_EQ(args.size(), 14u);
    EXPECT_EQ(args[0], "-i");
    // ffmpeg's file protocol: the name is never read as an option or another protocol.
    EXPECT_EQ(args[1], "file:" + (dir / (name + ".mp4")).string());
    EXPECT_EQ(args[args.size() - 1], "file:" + (dir / ("-out dir/" + name + ".ts")).string());
    for (const char* marker : {"pwned", "pwned2"}) {
        EXPECT_FALSE(std::filesystem::exists(dir / marker));
        EXPECT_FALSE(std::filesystem::exists(marker));
    }
}

}  // namespace
}  // namespace vexlo
