// The conversion engine on its own, with no window: what its host hears of a run, in
// order, and what the engine decides before anything starts.
#include <gtest/gtest.h>

#include "core/common/messages.h"
#include "core/engine/follow_run.h"
#include "core/queue/jobs.h"
#include "platform/native.h"
#include "support/engine_rig.h"

namespace vexlo {
namespace {

using test::kLog;
using test::kOutput;
using test::kScript;
using test::kSource;

class Engine : public ::testing::Test {
protected:
    Engine() { files.Append(kSource, "video"); }

    // Ticks the engine's timers until `done` holds; false when they ran out first.
    bool TickUntil(const std::function<bool()>& done) {
        for (int guard = 0; guard < 1000 && !done(); ++guard) {
            const auto id = timers.WaitNext();
            if (!id) return false;
            engine.OnTimer(*id);
        }
        return done();
    }

    test::EngineRig rig{kPosixStyle, {L"/tools", {}, false}};
    ManualClock& clock = rig.clock;
    TimerQueue& timers = rig.timers;
    test::RecordingHost& host = rig.host;
    test::MemoryFiles& files = rig.files;
    test::FakeLauncher& launcher = rig.launcher;
    ConversionEngine& engine = rig.engine;
};

// A run as its host hears it: an empty record and the start, ffmpeg's lines as they are
// read with the progress they carry, and one outcome at the end.
TEST_F(Engine, AConvertedRunIsReportedAsTypedEventsInOrder) {
    ASSERT_EQ(engine.Start({kSource, kOutput, 1}), ConversionEngine::StartResult::Started);
    EXPECT_EQ(launcher.launched, std::vector<std::wstring>{kScript});
    EXPECT_TRUE(engine.IsRunning());
    files.Append(kLog, "  Duration: 00:00:04.00, start: 0\nframe=1 time=00:00:01.00 x\rframe=");
    // The line still open is held back until the converter has ended.
    ASSERT_TRUE(TickUntil([&] { return host.events.size() >= 4; }));
    files.Append(kOutput, "ts");
    launcher.state->exit = ConverterExit{ConverterExit::Kind::Exited, 0};
    ASSERT_TRUE(TickUntil([&] { return !engine.IsRunning(); }));

    const std::vector<std::wstring> expected{
        L"progress /",
        L"started",
        L"text   Duration: 00:00:04.00, start: 0|",
        L"progress 00:00:00.00/00:00:04.00",
        L"text frame=1 time=00:00:01.00 x\rframe=",
        L"progress 00:00:01.00/00:00:04.00",
        L"ended",
    };
    EXPECT_EQ(host.events, expected);
    ASSERT_EQ(host.outcomes.size(), 1u);
    EXPECT_EQ(host.outcomes[0].kind, RunOutcome::Kind::Converted);
    EXPECT_DOUBLE_EQ(engine.CurrentProgress().Fraction(), 0.25);
    // The run's own files went; the output stays.
    EXPECT_FALSE(files.Exists(kLog));
    EXPECT_FALSE(files.Exists(kScript));
    EXPECT_TRUE(files.Exists(kOutput));
}

// A run that writes a partial output (the command line's): once converted it takes the
// destination's place; when it cannot (a player holds the destination open on Windows), the
// finished conversion is kept under its own name, which the user is told, never removed.
TEST_F(Engine, AConvertedPartialOutputThatCannotTakeItsPlaceIsKept) {
    constexpr const wchar_t* kPartial = L"/export/.clip.ts.vexlo-part";
    ConversionEngine partial{
        host, {kPosixStyle, NativeCodec(), files, launcher}, {L"/tools", {}, true}};
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        (void)files.Remove(kOutput);
        files.Append(kOutput, "earlier");
        files.moveFails = held ? L"Sharing violation" : L"";
        ASSERT_EQ(partial.Start({kSource, kOutput, 1}), ConversionEngine::StartResult::Started);
        files.Append(kPartial, "ts");
        launcher.state->exit = ConverterExit{ConverterExit::Kind::Exited, 0};
        partial.OnConverterExited();
        ASSERT_FALSE(partial.IsRunning());
        const RunOutcome& outcome = *partial.LastOutcome();
        if (held) {
            EXPECT_EQ(outcome.kind, RunOutcome::Kind::Failed);
            EXPECT_EQ(outcome.message, messages::CannotPlaceOutput(kOutput, L"Sharing violation") +
                                           messages::ConversionKept(kPartial));
            EXPECT_EQ(files.Contents(kPartial), "ts");
            EXPECT_EQ(files.Contents(kOutput), "earlier");
            (void)files.Remove(kPartial);
        } else {
            EXPECT_EQ(outcome.kind, RunOutcome::Kind::Converted);
            EXPECT_EQ(files.Contents(kOutput), "ts");
            EXPECT_FALSE(files.Exists(kPartial));
        }
    }
}

// ffmpeg may end with status 0 when the disk fills as it writes the file's end: what it
// leaves is cut short, a failure, and goes as any failed run's output does. Its message
// may stand after a progress report on one line; libx264's statistics follow it.
TEST_F(Engine, StatusZeroWithTheOutputsEndUnwrittenIsAFailure) {
    std::string statistics;
    for (int i = 0; i < 18; ++i) statistics += "[libx264 @ 0x5579] frame P:20 Avg QP: 1.21\n";
    // A long run's progress reports, a hundred on one line before the message.
    std::string reports;
    for (int i = 0; i < 100; ++i) reports += "frame=69 fps=25 q=28.0 size=65kB time=00:00:00.77\r";
    struct Case {
        std::string said;
        std::wstring reason;
    };
    for (const Case& c :
         {Case{reports + "Error writing trailer of file:/export/clip.ts: No space left on device\n",
               L"Error writing trailer of /export/clip.ts: No space left on device"},
          Case{"video:78kB audio:141kB subtitle:0kB\nError closing file file:/export/clip.ts: No "
               "space left on device\n",
               L"Error closing file /export/clip.ts: No space left on device"}}) {
        SCOPED_TRACE(c.said);
        ASSERT_EQ(engine.Start({kSource, kOutput, 1}), ConversionEngine::StartResult::Started);
        files.Append(kLog, "  Duration: 00:00:03.00, start: 0\n" + c.said + statistics);
        files.Append(kOutput, "cut short");
        launcher.state->exit = ConverterExit{ConverterExit::Kind::Exited, 0};
        ASSERT_TRUE(TickUntil([&] { return !engine.IsRunning(); }));
        const RunOutcome& outcome = *engine.LastOutcome();
        EXPECT_EQ(outcome.kind, RunOutcome::Kind::Failed);
        EXPECT_TRUE(outcome.message.starts_with(messages::kOutputCutShort));
        EXPECT_EQ(ReasonLine(outcome), c.reason);
        EXPECT_FALSE(files.Exists(kOutput));
    }
}

struct RequestRefusalCase {
    const char* name;
    ConversionRequest request;
    std::wstring message;
};

// What cannot start is refused before anything is written or run, with one typed outcome
// and its message; an ffmpeg passed over is a notice before it.
TEST_F(Engine, ARequestThatCannotStartEndsAtOnceWithItsReason) {
    launcher.skipped = L"/tools/ffmpeg";
    launcher.skippedWhy = ConverterSkip::OthersMayChange;
    const RequestRefusalCase cases[] = {
        {"NoSource", {L"", kOutput, 0}, messages::kSourceMissing},
        {"NotTs", {kSource, L"/export/clip.mp4", 0}, messages::kDestinationNotTs},
        {"NoSuchRate", {kSource, kOutput, 2}, messages::kNoBitRate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.events.clear();
        host.outcomes.clear();
        EXPECT_EQ(engine.Start(c.request), ConversionEngine::StartResult::Ended);
        ASSERT_EQ(host.outcomes.size(), 1u);
        EXPECT_EQ(host.outcomes[0].kind, RunOutcome::Kind::Refused);
        EXPECT_EQ(host.outcomes[0].message, c.message);
        EXPECT_EQ(host.events.back(), L"ended");
        EXPECT_TRUE(launcher.launched.empty());
        EXPECT_FALSE(files.Exists(kScript));
    }
    // The ffmpeg passed over is said before the refusal when no other is found.
    host.events.clear();
    launcher.converterPresent = false;
    EXPECT_EQ(engine.Start({kSource, kOutput, 0}), ConversionEngine::StartResult::Ended);
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[0],
              L"notice " + messages::ConverterSkipped(launcher.skipped, launcher.skippedWhy));
    EXPECT_EQ(host.events[1], L"ended");
}

// A finished destination: a host that asks hears the question before anything is made, and
// "no" leaves everything as it was without an outcome; a request that replaces asks no one.
TEST_F(Engine, AFinishedDestinationIsAskedAboutOnlyWhenTheRequestSaysSo) {
    files.Append(kOutput, "an earlier conversion");
    ConversionRequest asking{kSource, kOutput, 0};
    asking.existing = ConversionRequest::Existing::Ask;
    EXPECT_EQ(engine.Start(asking), ConversionEngine::StartResult::Declined);
    EXPECT_EQ(host.questions, std::vector<std::wstring>{kOutput});
    EXPECT_TRUE(host.events.empty());
    EXPECT_FALSE(engine.LastOutcome());
    EXPECT_FALSE(files.Exists(kScript));
    EXPECT_EQ(files.Contents(kOutput), "an earlier conversion");

    host.questions.clear();
    EXPECT_EQ(engine.Start({kSource, kOutput, 0}), ConversionEngine::StartResult::Started);
    EXPECT_TRUE(host.questions.empty());
}

// Stopped by its host, the run ends stopped, and only what it made goes.
TEST_F(Engine, StopEndsTheRunAsStoppedAndRemovesItsOwnFiles) {
    ASSERT_EQ(engine.Start({kSource, kOutput, 0}), ConversionEngine::StartResult::Started);
    files.Append(kLog, "ffmpeg version 5.1\n");
    ASSERT_TRUE(TickUntil([&] { return engine.IsLogOpen(); }));
    engine.Stop();
    EXPECT_TRUE(launcher.state->stopped);
    EXPECT_FALSE(engine.IsRunning());
    ASSERT_EQ(host.outcomes.size(), 1u);
    EXPECT_EQ(host.outcomes[0].kind, RunOutcome::Kind::Stopped);
    EXPECT_FALSE(files.Exists(kLog));
    EXPECT_FALSE(files.Exists(kScript));
    EXPECT_FALSE(timers.IsArmed(TIMER_READ_LOG));
}

// FollowRun drives the engine on its own timers to the outcome, and gives up when asked.
TEST_F(Engine, FollowRunDrivesARunToItsEndOrStopsWhenInterrupted) {
    ASSERT_EQ(engine.Start({kSource, kOutput, 0}), ConversionEngine::StartResult::Started);
    files.Append(kLog, "frame=1 time=00:00:01.00\n");
    int ticks = 0;
    EXPECT_FALSE(FollowRun(engine, timers, [&] { return ++ticks > 20; }));
    EXPECT_TRUE(engine.IsRunning());
    launcher.state->exit = ConverterExit{ConverterExit::Kind::Exited, 1};
    EXPECT_TRUE(FollowRun(engine, timers));
    ASSERT_TRUE(engine.LastOutcome());
    EXPECT_EQ(engine.LastOutcome()->kind, RunOutcome::Kind::Failed);
    EXPECT_NE(engine.LastOutcome()->converterTail.find(L"time=00:00:01.00"), std::wstring::npos);
}

}  // namespace
}  // namespace vexlo
