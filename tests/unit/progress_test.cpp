// The progress a run shows: the fraction done from ffmpeg's fractional times, and nothing
// of an earlier run in a later one.
#include "core/dialog/progress.h"

#include <gtest/gtest.h>

#include "support/dialog_fixture.h"

namespace vexlo {
namespace {

using test::DialogFixture;

int ShownPercent(const test::RecordingWindow& window) { return window.ShownProgress().Percent(); }

struct FractionCase {
    const char* log;
    int percent;
};

// Hundredths count: whole seconds alone put 7.90 of 10.00 at 70 % and a clip shorter than
// a second at nothing.
TEST_F(DialogFixture, ThePercentageComesFromTheFractionalTimes) {
    const FractionCase cases[] = {
        {"  Duration: 00:00:10.00, start\nframe=1 time=00:00:07.90\n", 79},
        {"  Duration: 00:00:05.00, start\nframe=1 time=00:00:02.36\n", 47},
        {"  Duration: 00:01:00.00, start\nframe=1 time=00:00:59.99\n", 99},
        // A last report that reaches the duration is a full bar, however short the clip.
        {"  Duration: 00:00:00.50, start\nframe=1 time=00:00:00.50\n", 100},
        {"  Duration: 00:00:10.00, start\nframe=1 time=00:00:10.02\n", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        StartFollowing(c.log);
        TickUntil(TIMER_READ_LOG);
        EXPECT_EQ(ShownPercent(window), c.percent);
        ConverterEnds(0);
        TickUntil(TIMER_READ_LOG);
        ASSERT_FALSE(dlg.IsRunInProgress());
        EXPECT_EQ(ShownPercent(window), c.percent);
        EXPECT_EQ(window.ShownProgress().Steps() == kProgressSteps, c.percent == 100);
        (void)files.Remove(kOutput);
        launcher.state->exit.reset();
    }
}

// A second run starts from nothing: until its ffmpeg reports a time, no time of the run
// before shows, also not at its end.
TEST_F(DialogFixture, ASecondRunStartsFromNoTime) {
    StartFollowing("  Duration: 00:00:20.00, start\nframe=1 time=00:00:20.00\n");
    ConverterEnds(0);
    TickUntil(TIMER_READ_LOG);
    ASSERT_FALSE(dlg.IsRunInProgress());
    EXPECT_EQ(ShownPercent(window), 100);
    (void)files.Remove(kOutput);
    launcher.state->exit.reset();

    dlg.OnBnClickedConvert();
    EXPECT_TRUE(window.ShownProgress().Empty());
    EXPECT_EQ(window.GetItemText(IDC_STATUS), L"");
    files.Append(kLog, "  Duration: 00:00:05.00, start\n");
    TickUntil(TIMER_WAIT_LOG);
    TickUntil(TIMER_READ_LOG);
    EXPECT_EQ(window.ShownProgress().time, L"00:00:00.00");
    EXPECT_EQ(window.GetItemText(IDC_STATUS), L"00:00:00.00 / 00:00:05.00");
    EXPECT_EQ(ShownPercent(window), 0);
    ConverterEnds(1);
    TickUntil(TIMER_READ_LOG);
    ASSERT_FALSE(dlg.IsRunInProgress());
    EXPECT_EQ(ShownPercent(window), 0);
}

}  // namespace
}  // namespace vexlo
