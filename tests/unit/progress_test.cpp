// The progress a run shows: the fraction done from ffmpeg's fractional times, and nothing
// of an earlier run in a later one.
#include "core/monitor/progress.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/dialog_fixture.h"
#include "support/named_case.h"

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
        // 0.29 times 100 is 28.999999999999996 in binary floating point.
        {"  Duration: 00:00:10.00, start\nframe=1 time=00:00:02.90\n", 29},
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

// How a run that showed figures ends, and whether the figures stay: only a conversion
// that succeeded keeps them; after any other end the bar and the status are empty, so
// that no figure of a run that made nothing stands beside its message.
struct EndCase {
    const char* name;
    std::function<void(DialogFixture&)> end;
    RunOutcome::Kind kind;
    bool figuresStay;
};
VEXLO_PRINT_CASE_AS_NAME(EndCase)

class RunEnds : public DialogFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RunEnds, KeepTheFiguresOnlyAfterAConversion) {
    const auto& c = GetParam();
    StartFollowing("  Duration: 00:00:04.00, start\nframe=1 time=00:00:03.00\n");
    TickUntil(TIMER_READ_LOG);
    ASSERT_EQ(window.GetItemText(IDC_STATUS), L"00:00:03.00 / 00:00:04.00");
    ASSERT_EQ(ShownPercent(window), 75);
    c.end(*this);
    ASSERT_FALSE(dlg.IsRunInProgress());
    ASSERT_TRUE(dlg.LastOutcome());
    EXPECT_EQ(dlg.LastOutcome()->kind, c.kind);
    if (c.figuresStay) {
        EXPECT_EQ(window.GetItemText(IDC_STATUS), L"00:00:03.00 / 00:00:04.00");
        EXPECT_EQ(ShownPercent(window), 75);
    } else {
        EXPECT_EQ(window.GetItemText(IDC_STATUS), L"");
        EXPECT_TRUE(window.ShownProgress().Empty());
        EXPECT_EQ(window.ShownProgress().Steps(), 0);
        EXPECT_EQ(dlg.CurrentProgress().Steps(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, RunEnds,
    ::testing::Values(EndCase{"Converted",
                              [](DialogFixture& f) {
                                  f.ConverterEnds(0);
                                  f.TickUntil(TIMER_READ_LOG);
                              },
                              RunOutcome::Kind::Converted, true},
                      EndCase{"Failed",
                              [](DialogFixture& f) {
                                  f.ConverterEnds(1);
                                  f.TickUntil(TIMER_READ_LOG);
                              },
                              RunOutcome::Kind::Failed, false},
                      EndCase{"Stopped", [](DialogFixture& f) { f.dlg.OnBnClickedConvert(); },
                              RunOutcome::Kind::Stopped, false}),
    [](const auto& p) { return std::string(p.param.name); });

// A click that is refused after a conversion leaves no figure of that conversion beside
// the refusal.
TEST_F(DialogFixture, ARefusalAfterAConversionClearsItsFigures) {
    StartFollowing("  Duration: 00:00:04.00, start\nframe=1 time=00:00:04.00\n");
    ConverterEnds(0);
    TickUntil(TIMER_READ_LOG);
    ASSERT_EQ(ShownPercent(window), 100);
    window.SetItemText(IDC_EDIT_SOURCE, L"/videos/gone.mp4");
    dlg.OnBnClickedConvert();
    ASSERT_EQ(dlg.LastOutcome()->kind, RunOutcome::Kind::Refused);
    EXPECT_EQ(window.GetItemText(IDC_STATUS), L"");
    EXPECT_EQ(ShownPercent(window), 0);
}

}  // namespace
}  // namespace vexlo
