#include <gtest/gtest.h>

#include "core/common/messages.h"
#include "support/dialog_fixture.h"

namespace vexlo {
namespace {

using test::DialogFixture;

struct WatchCase {
    std::wstring source, destination;
    bool enabled;
};

TEST_F(DialogFixture, InputWatchEnablesConvertOnlyForASourceAndATsDestination) {
    const WatchCase cases[] = {
        {L"a.mp4", L"b.ts", true},   {L"a.mp4", L"b.TS", true}, {L"a.mp4", L"b.Ts", true},
        {L"a", L".ts", true},        {L" ", L"b.ts", true},     {L"", L"b.ts", false},
        {L"a.mp4", L"ts", false},    {L"a.mp4", L"", false},    {L"a.mp4", L"b.mts", false},
        {L"a.mp4", L"b.ts ", false},
    };
    EXPECT_EQ(TickUntil(TIMER_WATCH), 100);
    for (const auto& c : cases) {
        window.SetItemText(IDC_EDIT_SOURCE, c.source);
        window.SetItemText(IDC_EDIT_DEST, c.destination);
        window.EnableItem(IDCANCEL, false);
        const long long before = clock.Elapsed().count();
        EXPECT_EQ(TickUntil(TIMER_WATCH), before + 250);
        EXPECT_EQ(window.IsEnabled(IDOK), c.enabled);
        EXPECT_TRUE(window.IsEnabled(IDCANCEL));
    }
}

TEST_F(DialogFixture, WaitsForTheLogWhileTheConverterRunsThenFollowsIt) {
    Tick();                 // the first input watch
    files.failOpen = true;  // the log cannot be opened yet
    dlg.OnBnClickedConvert();
    std::vector<long long> attempts;
    for (int i = 0; i < 13; ++i) attempts.push_back(TickUntil(TIMER_WAIT_LOG));
    // Eleven quick attempts, from 200 ms after CONVERT at the 10 ms floor, then every 250 ms.
    EXPECT_EQ(attempts[0], 300);
    EXPECT_EQ(attempts[10], 400);
    EXPECT_EQ(attempts[11], 650);
    EXPECT_EQ(attempts[12], 900);
    // CONVERT is STOP during the run; QUIT waits for its end.
    EXPECT_TRUE(window.IsEnabled(IDOK));
    EXPECT_EQ(window.GetItemText(IDOK), L"STOP");
    EXPECT_FALSE(window.IsEnabled(IDCANCEL));
    EXPECT_FALSE(timers.IsArmed(TIMER_WATCH));

    files.failOpen = false;
    files.Append(kLog, "ffmpeg version 5.1\n");
    EXPECT_EQ(TickUntil(TIMER_READ_LOG), 1160);
    EXPECT_EQ(window.PaneText(), L"ffmpeg version 5.1\r\n");
}

TEST_F(DialogFixture, AConverterThatEndsWithoutALogIsReportedAndItsScriptRemoved) {
    files.failOpen = true;
    dlg.OnBnClickedConvert();
    TickUntil(TIMER_WAIT_LOG);
    ConverterEnds(1);
    TickUntil(TIMER_WAIT_LOG);
    EXPECT_EQ(window.PaneText(), std::wstring(messages::kCannotOpenLog) + L"\r\n");
    EXPECT_FALSE(files.Exists(kScript));
    ASSERT_TRUE(dlg.LastOutcome());
    EXPECT_EQ(dlg.LastOutcome()->kind, RunOutcome::Kind::Failed);
    EXPECT_FALSE(dlg.IsRunInProgress());
    TickUntil(TIMER_WATCH);
    EXPECT_TRUE(window.IsEnabled(IDCANCEL));
    EXPECT_TRUE(window.IsEnabled(IDOK));
}

TEST_F(DialogFixture, QuietTicksNeverEndARunWhileTheConverterIsRunning) {
    StartFollowing();
    for (int i = 0; i < 10; ++i) TickUntil(TIMER_READ_LOG);
    EXPECT_EQ(dlg.RetryCount(), 10);
    files.Append(kLog, "frame=1 time=00:00:01.00\n");
    TickUntil(TIMER_READ_LOG);
    EXPECT_EQ(dlg.RetryCount(), 0);
    for (int i = 0; i < 30; ++i) TickUntil(TIMER_READ_LOG);  // 7.5 s of silence
    EXPECT_TRUE(dlg.IsRunInProgress());
    files.Append(kLog, "frame=2 time=00:00:02.00\n");
    TickUntil(TIMER_READ_LOG);
    EXPECT_EQ(window.GetItemText(IDC_STATUS), L"00:00:02.00 / ");

    ConverterEnds(0);
    const long long exitAt = clock.Elapsed().count();
    EXPECT_LE(TickUntil(TIMER_READ_LOG) - exitAt, 250);
    EXPECT_FALSE(dlg.IsRunInProgress());
    EXPECT_EQ(window.PaneText(), L"Conversion OK\r\nSaved as /export/clip.ts (2 bytes)\r\n");
    EXPECT_EQ(window.ShownProgress().timeSeconds, 2.0);
    EXPECT_FALSE(files.Exists(kLog));
    EXPECT_FALSE(files.Exists(kScript));
    EXPECT_EQ(dlg.LastOutcome()->kind, RunOutcome::Kind::Converted);
}

TEST_F(DialogFixture, FiveLinesInOneTickAreHandledInFileOrder) {
    StartFollowing();
    TickUntil(TIMER_READ_LOG);
    TickUntil(TIMER_READ_LOG);
    files.Append(
        kLog,
        "  Duration: 00:00:20.00, start\nl2\ntime=00:00:03.00 a\rtime=00:00:04.00 b\nl4\nl5 cut");
    const long long at = TickUntil(TIMER_READ_LOG);
    EXPECT_EQ(window.PaneText(),
              L"  Duration: 00:00:20.00, start\r\nl2\r\ntime=00:00:03.00 a\rtime=00:00:04.00 "
              L"b\r\nl4\r\nl5 cut");
    EXPECT_EQ(dlg.RetryCount(), 0);
    // The latest report of the line is what stays shown.
    EXPECT_EQ(window.GetItemText(IDC_STATUS), L"00:00:04.00 / 00:00:20.00");
    EXPECT_EQ(window.ShownProgress().durationSeconds, 20.0);
    EXPECT_EQ(window.ShownProgress().timeSeconds, 4.0);
    EXPECT_EQ(window.ShownProgress().Percent(), 20);
    EXPECT_EQ(TickUntil(TIMER_READ_LOG), at + 250);
    // The rest of a cut line continues its pane line.
    files.Append(kLog, " rest\n");
    TickUntil(TIMER_READ_LOG);
    EXPECT_EQ(window.PaneText().substr(window.PaneText().size() - 13), L"l5 cut rest\r\n");
}

TEST_F(DialogFixture, AFailedConversionKeepsFfmpegsMessagesAndSaysSo) {
    StartFollowing("clip.mp4: No such file or directory\n");
    ConverterEnds(1);
    TickUntil(TIMER_READ_LOG);
    EXPECT_FALSE(dlg.IsRunInProgress());
    EXPECT_EQ(window.PaneText(), L"clip.mp4: No such file or directory\r\n" +
                                     messages::ConversionFailed({ConverterExit::Kind::Exited, 1}) +
                                     L"\r\n");
    EXPECT_EQ(window.PaneText().find(L"Conversion OK"), std::wstring::npos);
    EXPECT_EQ(dlg.LastOutcome()->kind, RunOutcome::Kind::Failed);
    EXPECT_EQ(dlg.LastOutcome()->exit.code, 1);
    EXPECT_FALSE(files.Exists(kLog));
    EXPECT_FALSE(files.Exists(kScript));
}

// ffmpeg writes its last lines and exits just after a tick has read to the end of the
// log: the exit is learned only at the next tick, whose read still finds those lines.
TEST_F(DialogFixture, LinesWrittenJustBeforeTheConverterExitsAreStillRead) {
    StartFollowing("  Duration: 00:00:20.00, start\n");
    files.atEndOfData = [this] {
        files.Append(kLog, "frame=500 time=00:00:19.96\nclip.ts: No space left on device\n");
        ConverterEnds(1);
    };
    TickUntil(TIMER_READ_LOG);
    EXPECT_TRUE(dlg.IsRunInProgress());
    window.RecordDisplay(true);
    TickUntil(TIMER_READ_LOG);
    EXPECT_FALSE(dlg.IsRunInProgress());
    EXPECT_EQ(window.PaneText(),
              L"  Duration: 00:00:20.00, start\r\nframe=500 time=00:00:19.96\r\n"
              L"clip.ts: No space left on device\r\n" +
                  messages::ConversionFailed({ConverterExit::Kind::Exited, 1}) + L"\r\n");
    // The last report was shown, and then, as the run failed, cleared.
    EXPECT_EQ(window.DisplayCalls(), (std::vector<std::wstring>{L"status:00:00:19.96 / 00:00:20.00",
                                                                L"bar:998", L"status:", L"bar:0"}));
}

// The converter's end, told at once, finishes the run without waiting for any tick: the
// log is opened and read to its end, ffmpeg's last lines included.
TEST_F(DialogFixture, TheConvertersEndFinishesTheRunWithoutWaitingForATick) {
    struct Case {
        std::string log;
        int status;
        RunOutcome::Kind kind;
        const wchar_t* lastLine;
        const wchar_t* time;  // shown at the end; none after a failure
    } cases[] = {
        {"  Duration: 00:00:02.00, start\nframe=50 time=00:00:02.00\n", 0,
         RunOutcome::Kind::Converted, L"frame=50 time=00:00:02.00", L"00:00:02.00"},
        {"  Duration: 00:00:02.00, start\nclip.ts: No space left on device\n", 1,
         RunOutcome::Kind::Failed, L"clip.ts: No space left on device", L""},
    };
    for (const Case& c : cases) {
        dlg.OnBnClickedConvert();
        ASSERT_TRUE(dlg.IsRunInProgress());
        const auto before = clock.Elapsed();
        files.Append(kLog, c.log);
        ConverterEnds(c.status);
        dlg.OnConverterExited();
        EXPECT_FALSE(dlg.IsRunInProgress());
        EXPECT_EQ(clock.Elapsed(), before);
        ASSERT_TRUE(dlg.LastOutcome());
        EXPECT_EQ(dlg.LastOutcome()->kind, c.kind);
        EXPECT_EQ(window.ShownProgress().time, c.time);
        if (c.status != 0) {
            EXPECT_NE(dlg.LastOutcome()->converterTail.find(c.lastLine), std::wstring::npos);
        }
        EXPECT_FALSE(files.Exists(kLog));
        (void)files.Remove(kLog);
        launcher.state->exit.reset();
    }
}

TEST_F(DialogFixture, AnEndToldWhileTheConverterStillRunsChangesNothing) {
    StartFollowing("  Duration: 00:00:02.00, start\n");
    dlg.OnConverterExited();
    EXPECT_TRUE(dlg.IsRunInProgress());
    EXPECT_TRUE(dlg.IsLogOpen());
}

TEST_F(DialogFixture, AReadFailureEndsTheRunWithAMessage) {
    StartFollowing();
    files.failRead = true;
    TickUntil(TIMER_READ_LOG);
    EXPECT_FALSE(dlg.IsLogOpen());
    EXPECT_FALSE(dlg.IsRunInProgress());
    EXPECT_EQ(dlg.LastOutcome()->kind, RunOutcome::Kind::LogUnreadable);
    EXPECT_NE(window.PaneText().find(L"Can not read log file (Input/output error)"),
              std::wstring::npos);
    TickUntil(TIMER_WATCH);
    EXPECT_TRUE(window.IsEnabled(IDCANCEL));
}

TEST_F(DialogFixture, ATickOfAnUnknownTimerOnlyStopsThatTimer) {
    window.SetTimer(7, 50);
    const auto before = window.PaneText();
    EXPECT_EQ(TickUntil(7), 50);
    EXPECT_FALSE(timers.IsArmed(7));
    EXPECT_TRUE(timers.IsArmed(TIMER_WATCH));
    EXPECT_EQ(window.PaneText(), before);
}

// New text goes at the end. A caret at the end follows it; the reader's caret elsewhere,
// or a selection, stays where the reader put it, and the focus stays on its button.
TEST_F(DialogFixture, AppendLogAppendsAtTheEndAndLeavesTheReaderAlone) {
    window.SetFocusTo(IDOK);
    dlg.AppendLog(L"ab", false);
    dlg.AppendLog(L"cd", false);
    EXPECT_EQ(window.PaneText(), L"abcd");
    dlg.AppendLog(L"ef", true);
    dlg.AppendLog(L"gh", false);
    EXPECT_EQ(window.PaneText(), L"abcdef\r\ngh");
    window.SetSelection(IDC_LOG, 1, 3);  // the user selects "bc"
    dlg.AppendLog(L"X", false);
    dlg.AppendLog(L"Y", false);
    EXPECT_EQ(window.PaneText(), L"abcdef\r\nghXY");
    EXPECT_EQ(window.Focus(), IDOK);
    EXPECT_EQ(window.CaretStart(), 1u);
    EXPECT_EQ(window.CaretEnd(), 3u);
    window.SetSelection(IDC_LOG, 2, 2);  // the reader's caret, up in the text
    dlg.AppendLog(L"Z", true);
    EXPECT_EQ(window.CaretStart(), 2u);
    EXPECT_EQ(window.CaretEnd(), 2u);
    window.SetSelection(IDC_LOG, -1, -1);  // back at the end, it follows again
    dlg.AppendLog(L"W", false);
    EXPECT_EQ(window.PaneText(), L"abcdef\r\nghXYZ\r\nW");
    EXPECT_EQ(window.CaretStart(), window.PaneText().size());
    EXPECT_EQ(window.CaretEnd(), window.PaneText().size());
}

// A selection the reader made upwards or downwards keeps its direction through new lines:
// the reader's next Shift+arrow moves the end the caret is at.
TEST_F(DialogFixture, AppendLogKeepsTheDirectionOfTheReadersSelection) {
    dlg.AppendLog(L"first line", true);
    dlg.AppendLog(L"second line", true);
    for (const bool upwards : {true, false}) {
        SCOPED_TRACE(upwards ? "upwards" : "downwards");
        const PaneRange made{2, 15, upwards};
        window.RestoreSelection(IDC_LOG, made);
        dlg.AppendLog(L"more", true);
        const PaneRange kept = window.GetSelection(IDC_LOG);
        EXPECT_EQ(kept.start, made.start);
        EXPECT_EQ(kept.end, made.end);
        EXPECT_EQ(kept.caretAtStart, upwards);
    }
}

}  // namespace
}  // namespace vexlo

namespace vexlo {
namespace {

// A log name that leads to another file than the one the run created (swapped by
// another user) is never followed: the converter stops, the name is left alone.
TEST_F(DialogFixture, ALogReplacedByAnotherFileIsNotFollowed) {
    dlg.OnBnClickedConvert();
    ASSERT_TRUE(files.Remove(kLog));
    files.Append(kLog, "fake lines from someone else\n");
    files.Append(kOutput, "partial");  // what the converter had begun
    TickUntil(TIMER_WAIT_LOG);
    EXPECT_FALSE(dlg.IsRunInProgress());
    EXPECT_TRUE(launcher.state->stopped);
    const std::wstring message = messages::kLogReplaced + messages::OutputRemoved(kOutput);
    EXPECT_EQ(dlg.LastOutcome()->message, message);
    EXPECT_EQ(window.PaneText(), message + L"\r\n");
    EXPECT_FALSE(files.Exists(kOutput));
    EXPECT_TRUE(files.Exists(kLog));
    EXPECT_FALSE(files.Exists(kScript));
}

// Closing the window during a run asks what to do with it; each answer is kept.
TEST_F(DialogFixture, ClosingDuringARunAsksWhetherToStopIt) {
    EXPECT_TRUE(dlg.OnClose());  // no run: nothing to ask
    EXPECT_EQ(window.closeQuestions, 0);
    StartFollowing("ffmpeg version 5.1\n");
    window.closeAnswer = CloseAnswer::KeepWindowOpen;
    EXPECT_FALSE(dlg.OnClose());
    EXPECT_TRUE(dlg.IsRunInProgress());
    window.closeAnswer = CloseAnswer::LetItFinish;
    EXPECT_TRUE(dlg.OnClose());
    EXPECT_TRUE(dlg.IsRunInProgress());
    EXPECT_FALSE(launcher.state->stopped);
    window.closeAnswer = CloseAnswer::StopConversion;
    EXPECT_TRUE(dlg.OnClose());
    EXPECT_TRUE(launcher.state->stopped);
    EXPECT_FALSE(dlg.IsRunInProgress());
    EXPECT_EQ(dlg.LastOutcome()->kind, RunOutcome::Kind::Stopped);
    EXPECT_EQ(window.closeQuestions, 3);
}

// The pane shows the log's text the same whatever the read boundaries: a lone UTF-8
// lead byte at the very end shows as its own character once the converter has ended,
// and a CR and its LF in separate reads end one line.
TEST_F(DialogFixture, ThePaneShowsTheLogWhateverTheReadBoundaries) {
    StartFollowing("ffmpeg version 5.1\nabc\r");
    TickUntil(TIMER_READ_LOG);
    files.Append(kLog, "\ndef\xC3");
    TickUntil(TIMER_READ_LOG);
    ConverterEnds(1);
    TickUntil(TIMER_READ_LOG);
    EXPECT_EQ(window.PaneText().substr(0, 31), L"ffmpeg version 5.1\r\nabc\r\ndef\u00C3\r\n");
}

// One line of any length costs the pane no more than its limit, with a marker.
TEST_F(DialogFixture, AnOverLongLineIsCutInThePane) {
    StartFollowing(std::string(300000, 'x') + "\nshort\n");
    TickUntil(TIMER_READ_LOG);
    const std::wstring pane = window.PaneText();
    const std::wstring expected = std::wstring(4096, L'x') + messages::kLineCut + L"\r\nshort\r\n";
    EXPECT_EQ(pane, expected);
    // The failure's message still carries the line's start.
    ConverterEnds(1);
    TickUntil(TIMER_READ_LOG);
    EXPECT_EQ(dlg.LastOutcome()->converterTail.substr(0, 1000), std::wstring(1000, L'x'));
}

// Destroying the dialog during a run (the user let it finish) leaves the conversion
// alone: the converter goes on, its script and log stay, and only the program's own
// handle on the log is closed.
TEST(ClosingTheDialog, LeavesARunningConversionAndItsFilesAlone) {
    ManualClock clock;
    TimerQueue timers{clock};
    test::RecordingWindow window{timers};
    test::MemoryFiles files;
    test::FakeLauncher launcher;
    {
        CVexloDlg dlg{
            window, {kPosixStyle, NativeCodec(), files, launcher}, DialogOptions(L"/tools")};
        dlg.OnInitDialog();
        files.Append(test::DialogFixture::kSource, "video");
        window.SetItemText(IDC_EDIT_SOURCE, test::DialogFixture::kSource);
        window.SetItemText(IDC_EDIT_DEST, L"/export/clip.ts");
        window.SetCurSel(IDC_BITRATE, 0);
        dlg.OnBnClickedConvert();
        files.Append(test::DialogFixture::kLog, "ffmpeg version 5.1\n");
        dlg.OnTimer(TIMER_WAIT_LOG);
        ASSERT_TRUE(dlg.IsLogOpen());
    }
    EXPECT_FALSE(launcher.state->stopped);
    EXPECT_TRUE(files.Exists(test::DialogFixture::kLog));
    EXPECT_TRUE(files.Exists(test::DialogFixture::kScript));
    EXPECT_TRUE(files.removed.empty());
}

}  // namespace
}  // namespace vexlo
