#include <gtest/gtest.h>

#include "core/dialog/progress_text.h"
#include "support/dialog_fixture.h"
#include "support/named_case.h"

namespace vexlo {
namespace {

class Interpretation : public test::DialogFixture {
protected:
    Interpretation() { window.RecordDisplay(true); }
};

TEST_F(Interpretation, WorkedExample) {
    dlg.InterpretLogLine(L"  Duration: 00:01:30.04, start: 0.000000, bitrate: 1205 kb/s");
    dlg.InterpretLogLine(
        L"frame=  250 fps= 50 q=28.0 size=    1024kB time=00:00:10.00 bitrate= 838.9kbits/s");
    EXPECT_EQ(dlg.m_strDuration, L"00:01:30.04");
    EXPECT_EQ(dlg.m_strTime, L"00:00:10.00");
    EXPECT_EQ(window.DisplayCalls(),
              (std::vector<std::wstring>{L"status:00:00:00.00 / 00:01:30.04", L"range:0,90",
                                         L"status:00:00:10.00 / 00:01:30.04", L"pos:10"}));
}

TEST_F(Interpretation, BothFieldsInOneLineRunDurationFirst) {
    dlg.InterpretLogLine(L"Duration: 00:00:20.00 time=00:00:05.50");
    EXPECT_EQ(window.DisplayCalls(),
              (std::vector<std::wstring>{L"status:00:00:00.00 / 00:00:20.00", L"range:0,20",
                                         L"status:00:00:05.50 / 00:00:20.00", L"pos:5"}));
}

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
    for (const auto& line : GetParam().lines) dlg.InterpretLogLine(line);
    EXPECT_EQ(dlg.m_strDuration, GetParam().duration);
    EXPECT_EQ(dlg.m_strTime, GetParam().time);
    EXPECT_EQ(window.DisplayCalls(), GetParam().calls);
}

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
                               L"",
                               {L"status:00:00:00.00 / ", L"range:0,0"}},
                      LineCase{
                          "NotAvailable",
                          {L"  Duration: N/A, start: 0.000000, bitrate: N/A", L"time=00:00:02.00"},
                          L"N/A, start:",
                          L"00:00:02.00",
                          {L"status:00:00:00.00 / N/A, start:", L"range:0,0",
                           L"status:00:00:02.00 / N/A, start:", L"pos:2"}},
                      LineCase{"CutField",
                               {L"size= 1kB time=00:00:1"},
                               L"",
                               L"00:00:1",
                               {L"status:00:00:1 / ", L"pos:1"}},
                      LineCase{"ReportsOfOneLineInTurnTheLatestStays",
                               {L"Duration: 00:00:20.00\rframe=1 time=00:00:01.00 x\rframe=2 "
                                L"time=00:00:02.00 x\r"},
                               L"00:00:20.00",
                               L"00:00:02.00",
                               {L"status:00:00:00.00 / 00:00:20.00", L"range:0,20",
                                L"status:00:00:01.00 / 00:00:20.00", L"pos:1",
                                L"status:00:00:02.00 / 00:00:20.00", L"pos:2"}},
                      LineCase{"ACarriageReturnEndsTheReportsFields",
                               {L"Duration: 00:00:2\rsize=1kB time=00:00:0\r1.00"},
                               L"00:00:2",
                               L"00:00:0",
                               {L"status:00:00:00.00 / 00:00:2", L"range:0,2",
                                L"status:00:00:0 / 00:00:2", L"pos:0"}},
                      LineCase{"TimeInsideAWord",
                               {L"runtime=00:01:00.00"},
                               L"",
                               L"00:01:00.00",
                               {L"status:00:01:00.00 / ", L"pos:60"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ClockToSeconds, ReadsTwoCharactersPerPartAndCutsFractions) {
    const std::pair<std::wstring, std::int32_t> cases[] = {
        {L"99:59:59.99", 359999},
        {L"01:00:00.00", 3600},
        {L"", 0},
        {L"5", 18000},
        {L"100:00:00.0", 36000},
        {L"-1:00:00.00", -3600},
        {L"-00:00:10.00", 0},
        {L"00:01:30.04", 90},
        {L"N/A, start:", 0},
    };
    for (const auto& [text, seconds] : cases) {
        EXPECT_EQ(ClockToSeconds(text), seconds) << std::string(text.begin(), text.end());
    }
}

// ffmpeg pads its speed on the left and ends it with "x"; the command line turns it into a
// time left.
TEST(ProgressText, SpeedFieldPercentAndTimeLeft) {
    EXPECT_EQ(FieldsOf(L"frame=1 time=00:00:01.00 speed=1.52x").speed, L"1.52");
    EXPECT_EQ(FieldsOf(L"time=00:00:01.00 speed= 0.5x    \r").speed, L"0.5");
    EXPECT_EQ(FieldsOf(L"time=00:00:01.00 speed=N/A").speed, L"N/A");
    EXPECT_FALSE(FieldsOf(L"time=00:00:01.00").speed);

    EXPECT_EQ(ProgressPercent(0, 90, 45), 50);
    EXPECT_EQ(ProgressPercent(0, 0, 5), 0);
    EXPECT_EQ(ProgressPercent(0, 90, 120), 100);
    EXPECT_EQ(ProgressPercent(0, 90, -3), 0);
    EXPECT_EQ(ProgressPercent(0, 2147483647, 2147483647), 100);

    EXPECT_EQ(TimeLeftText(90, L"1.5"), L"1:00 left");
    EXPECT_EQ(TimeLeftText(3, L"2"), L"0:02 left");
    EXPECT_EQ(TimeLeftText(7200, L"1"), L"2:00:00 left");
    EXPECT_EQ(TimeLeftText(10, L"N/A"), L"");
    EXPECT_EQ(TimeLeftText(10, L"0"), L"");
    EXPECT_EQ(TimeLeftText(10, L""), L"");
}

}  // namespace
}  // namespace vexlo
