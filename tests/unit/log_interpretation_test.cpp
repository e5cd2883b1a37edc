/*
 * Checks how the dialog engine reads ffmpeg log lines. InterpretLogLine picks the "Duration:" and
 * "time=" fields out of each line and stores them in the current Progress. It then drives the
 * window's status text and a 1000-step bar, which the fixture records as "status:" and "bar:"
 * calls. Table-driven cases pin the edge rules: missing, cut or carriage-return-ended fields, N/A,
 * and matches inside other words. Further tests cover the speed field, the percentage and time
 * left taken from a shown Progress, how the command-line progress line drops parts on narrow
 * terminals, and how lines the shell itself wrote are recognised.
 */
#include <gtest/gtest.h>

#include "core/common/text.h"
#include "core/monitor/log_fields.h"
#include "core/monitor/progress.h"
#include "frontends/cli/terminal_text.h"
#include "support/dialog_fixture.h"
#include "support/named_case.h"
#include "support/temp_dir.h"

namespace vexlo {
namespace {

class Interpretation : public test::DialogFixture {
protected:
    // The constructor turns on display recording, so DisplayCalls lists each status text and bar
    // position in the order they were set.
    Interpretation() { window.RecordDisplay(true); }
};

TEST_F(Interpretation, WorkedExample) {
    dlg.Engine().InterpretLogLine(L"  Duration: 00:01:30.04, start: 0.000000, bitrate: 1205 kb/s");
    dlg.Engine().InterpretLogLine(
        L"frame=  250 fps= 50 q=28.0 size=    1024kB time=00:00:10.00 bitrate= 838.9kbits/s");
    EXPECT_EQ(dlg.CurrentProgress().duration, L"00:01:30.04");
    EXPECT_EQ(dlg.CurrentProgress().time, L"00:00:10.00");
    // 10.00 of 90.04 seconds: 111 of the bar's 1000 steps.
    EXPECT_EQ(window.DisplayCalls(),
              (std::vector<std::wstring>{L"status:00:00:00.00 / 00:01:30.04", L"bar:0",
                                         L"status:00:00:10.00 / 00:01:30.04", L"bar:111"}));
}

// The duration is shown first on its own, with time 00:00:00.00 and bar 0, before the line's
// "time=" is applied; 5.50 of 20.00 seconds then gives 275 of 1000 steps.
TEST_F(Interpretation, BothFieldsInOneLineRunDurationFirst) {
    dlg.Engine().InterpretLogLine(L"Duration: 00:00:20.00 time=00:00:05.50");
    EXPECT_EQ(window.DisplayCalls(),
              (std::vector<std::wstring>{L"status:00:00:00.00 / 00:00:20.00", L"bar:0",
                                         L"status:00:00:05.50 / 00:00:20.00", L"bar:275"}));
}

// One table row: the log lines fed in order, the duration and time the Progress must hold
// afterwards, and the exact display calls expected, which stay empty when neither field is found.
struct LineCase {
    const char* name;
    std::vector<std::wstring> lines;
    std::wstring duration, time;
    std::vector<std::wstring> calls;
};
VEXLO_PRINT_CASE_AS_NAME(LineCase)

class InterpretationCases : public Interpretation,
                            public ::testing::WithParamInterface<LineCase> {};

TEST_P(InterpretationCases, StoresTheFieldsAndDrivesTheDisplay) {
    // All lines go to one engine, so a field that a later line lacks keeps the value an earlier
    // line stored, as the NotAvailable case shows for the duration.
    for (const auto& line : GetParam().lines) dlg.Engine().InterpretLogLine(line);
    EXPECT_EQ(dlg.CurrentProgress().duration, GetParam().duration);
    EXPECT_EQ(dlg.CurrentProgress().time, GetParam().time);
    EXPECT_EQ(window.DisplayCalls(), GetParam().calls);
}

// The cases give the matching rules. "Duration:" is case-sensitive, so "duration:" is ignored. A
// field takes at most eleven characters and stops early at the line's end or at a carriage return:
// "N/A, start: ..." yields "N/A, start:" and "00:00:2\r" yields "00:00:2". "time=" is found even
// inside "runtime=". Each CR-separated report in one line drives the display in turn, 1 and 2 of
// 20 seconds giving bars 50 and 100. The bar stays at 0 whenever the duration is empty or no
// clock.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, InterpretationCases,
    ::testing::Values(LineCase{"NeitherField",
                               {L"", L"Stream #0:0: Video: h264", L"duration: 00:00:01.00"},
                               L"",
                               L"",
                               {}},
                      LineCase{"DurationAtTheEnd",
                               {L"x Duration:"},
                               L"",
                               L"00:00:00.00",
                               {L"status:00:00:00.00 / ", L"bar:0"}},
                      LineCase{
                          "NotAvailable",
                          {L"  Duration: N/A, start: 0.000000, bitrate: N/A", L"time=00:00:02.00"},
                          L"N/A, start:",
                          L"00:00:02.00",
                          {L"status:00:00:00.00 / N/A, start:", L"bar:0",
                           L"status:00:00:02.00 / N/A, start:", L"bar:0"}},
                      LineCase{"CutField",
                               {L"size= 1kB time=00:00:1"},
                               L"",
                               L"00:00:1",
                               {L"status:00:00:1 / ", L"bar:0"}},
                      LineCase{"ReportsOfOneLineInTurnTheLatestStays",
                               {L"Duration: 00:00:20.00\rframe=1 time=00:00:01.00 x\rframe=2 "
                                L"time=00:00:02.00 x\r"},
                               L"00:00:20.00",
                               L"00:00:02.00",
                               {L"status:00:00:00.00 / 00:00:20.00", L"bar:0",
                                L"status:00:00:01.00 / 00:00:20.00", L"bar:50",
                                L"status:00:00:02.00 / 00:00:20.00", L"bar:100"}},
                      LineCase{"ACarriageReturnEndsTheReportsFields",
                               {L"Duration: 00:00:2\rsize=1kB time=00:00:0\r1.00"},
                               L"00:00:2",
                               L"00:00:0",
                               {L"status:00:00:00.00 / 00:00:2", L"bar:0",
                                L"status:00:00:0 / 00:00:2", L"bar:0"}},
                      LineCase{"TimeInsideAWord",
                               {L"runtime=00:01:00.00"},
                               L"",
                               L"00:01:00.00",
                               {L"status:00:01:00.00 / ", L"bar:0"}}),
    [](const auto& p) { return std::string(p.param.name); });

// ffmpeg pads its speed on the left and ends it with "x"; the command line turns it into a
// time left.
TEST(ProgressText, SpeedFieldPercentAndTimeLeft) {
    // The value is the text after "speed=" up to the closing "x", without the "x".
    EXPECT_EQ(FieldsOf(L"frame=1 time=00:00:01.00 speed=1.52x").speed, L"1.52");
    // The padding before the number, and the blanks and CR after the "x", are not part of the
    // value.
    EXPECT_EQ(FieldsOf(L"time=00:00:01.00 speed= 0.5x    \r").speed, L"0.5");
    // N/A comes through as plain text rather than as a missing value.
    EXPECT_EQ(FieldsOf(L"time=00:00:01.00 speed=N/A").speed, L"N/A");
    // Without a "speed=" field the value is absent and tests false.
    EXPECT_FALSE(FieldsOf(L"time=00:00:01.00").speed);
}

// The duration goes into a "Duration:" line and the report is the progress line that follows it;
// an empty timeLeft means TimeLeftText shows nothing.
struct RecordCase {
    const wchar_t* duration;
    const wchar_t* report;
    int percent;
    const wchar_t* timeLeft;
};

// The record the front ends show: the percentage from the times, clamped to the way from
// start to end, and the time left at ffmpeg's speed.
TEST_F(Interpretation, TheRecordsPercentageAndTimeLeft) {
    // 45 of 90 seconds is 50%, and a zero duration gives 0. Times past the end or before the start
    // clamp to 100 and 0. A speed of N/A or 0x gives no time left. 90 seconds left at 1.5x is 60
    // seconds, "1:00 left". 3 seconds left at 2x is 1.5 seconds, shown as "0:02 left". Two hours
    // left at 1x takes the hour form "2:00:00 left".
    const RecordCase cases[] = {
        {L"00:01:30.00", L"time=00:00:45.00 speed=N/A", 50, L""},
        {L"00:00:00.00", L"time=00:00:05.00 speed=1x", 0, L""},
        {L"00:01:30.00", L"time=00:02:00.00 speed=1x", 100, L""},
        {L"00:01:30.00", L"time=-00:00:03.00 speed=1x", 0, L""},
        {L"99:59:59.99", L"time=99:59:59.99 speed=1x", 100, L"0:00 left"},
        {L"00:01:30.00", L"time=00:00:00.00 speed=1.5x", 0, L"1:00 left"},
        {L"00:00:04.00", L"time=00:00:01.00 speed=2x", 25, L"0:02 left"},
        {L"02:00:00.00", L"time=00:00:00.00 speed=1x", 0, L"2:00:00 left"},
        {L"00:00:20.00", L"time=00:00:10.00 speed=0x", 50, L""},
    };
    for (const RecordCase& c : cases) {
        const std::wstring_view report(c.report);
        SCOPED_TRACE(std::string(report.begin(), report.end()));
        // Each pass sends its own "Duration:" line first, so one case's duration never carries
        // into the next.
        dlg.Engine().InterpretLogLine(std::wstring(L"  Duration: ") + c.duration + L", start: 0");
        dlg.Engine().InterpretLogLine(c.report);
        // The window's last shown Progress is read only after both lines of the case are in.
        const Progress& progress = window.ShownProgress();
        EXPECT_EQ(progress.Percent(), c.percent);
        EXPECT_EQ(TimeLeftText(progress), c.timeLeft);
    }
}

struct NarrowCase {
    std::size_t room;
    bool bar, speed, times;  // whether each is shown; the percentage and time left always are
};

// A narrow terminal drops the bar first, then the speed, then the times; the percentage and
// the time left stay to the last, and the line never takes more than its room.
TEST_F(Interpretation, AProgressLineKeepsWhatMattersMostOnANarrowTerminal) {
    dlg.Engine().InterpretLogLine(L"  Duration: 00:00:04.00, start: 0");
    dlg.Engine().InterpretLogLine(L"frame=1 time=00:00:01.00 speed=2x");
    const Progress& progress = window.ShownProgress();
    // With 1 of 4 seconds at 2x the line holds "25%" and "0:02 left". The bar is gone at 45
    // columns, the speed at 41 and the times at 40, while 16 columns still fit the percentage and
    // the time left.
    const NarrowCase cases[] = {
        {80, true, true, true},   {60, true, true, true},    {45, false, true, true},
        {41, false, false, true}, {40, false, false, false}, {16, false, false, false},
    };
    for (const NarrowCase& c : cases) {
        const std::wstring line = ProgressLineText(progress, c.room);
        SCOPED_TRACE(std::string(line.begin(), line.end()));
        // The width limit is checked for every room in the table, not only the narrow ones.
        EXPECT_LE(line.size(), c.room);
        // The bar is recognised by its opening bracket.
        EXPECT_EQ(line.find(L'[') != std::wstring::npos, c.bar);
        EXPECT_EQ(line.find(L"2x") != std::wstring::npos, c.speed);
        EXPECT_EQ(line.find(L"00:00:01.00 / 00:00:04.00") != std::wstring::npos, c.times);
        EXPECT_NE(line.find(L"25%"), std::wstring::npos);
        EXPECT_NE(line.find(L"0:02 left"), std::wstring::npos);
    }
    // Past that the line is cut at its room.
    EXPECT_EQ(ProgressLineText(progress, 8).size(), 8u);
}

// ffmpeg's "Duration: N/A, bitrate: N/A" gives no clock: the terminal says "N/A", not the
// eleven characters the window's status line takes.
TEST_F(Interpretation, ADurationThatIsNoClockIsShownAsNotAvailable) {
    dlg.Engine().InterpretLogLine(L"  Duration: N/A, bitrate: N/A");
    dlg.Engine().InterpretLogLine(L"frame=1 time=00:00:01.00 speed=2x");
    EXPECT_EQ(TimesText(window.ShownProgress()), L"00:00:01.00 / N/A");
}

// The converter log's last line tells whether the shell, not ffmpeg, ended the run: only a
// line in the shell's own shape, which no name of the user's can take on.
TEST(ShellWords, AreTheShellsOwnLinesOnly) {
    // Each row pairs a log line with the words ShellWords must return, empty when the line is not
    // in the shell's shape. The rows give that shape as a leading name, a decimal line number,
    // then the words. "sh", "bash" and a path all qualify. A name with an inner colon such as
    // "file:a" or "Stream #0:0", a number spelled "one", or a line with no number field yields
    // nothing.
    const struct {
        const wchar_t* line;
        const wchar_t* words;
    } cases[] = {
        {L"/dev/fd/3: 1: Cannot fork", L"Cannot fork"},
        {L"sh: 1: /opt/ff/ffmpeg: not found", L"/opt/ff/ffmpeg: not found"},
        {L"/dev/fd/3: 12: cannot create /v/log.txt: Permission denied",
         L"cannot create /v/log.txt: Permission denied"},
        {L"file:a: 1: b.mp4: No such file or directory", L""},
        {L"clip.mp4: Invalid data found when processing input", L""},
        {L"bash: 1: /opt/ff/ffmpeg: not found", L"/opt/ff/ffmpeg: not found"},
        {L"Stream #0:0: 1: Video: h264", L""},
        {L"sh: one: Cannot fork", L""},
        {L"Conversion failed!", L""},
    };
    // The wide line is narrowed only so that a failed expectation names its case.
    for (const auto& c : cases) EXPECT_EQ(ShellWords(c.line), c.words) << test::Narrow(c.line);
}

}  // namespace
}  // namespace vexlo
