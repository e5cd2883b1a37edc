// A destination the window writes in place holds a finished file the user agreed to replace:
// that file stays whole, under a hidden name beside it, until the run has ended; it is gone
// only once its replacement is converted, and comes back when the run makes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "core/common/messages.h"
#include "support/engine_rig.h"

namespace vexlo {
namespace {

using test::kLog;
using test::kOutput;
using test::kScript;
using test::kSource;
constexpr const wchar_t* kAside = L"/export/.clip.ts.vexlo-old";
constexpr const char* kEarlier = "an earlier conversion";

class SetAside : public ::testing::Test {
protected:
    SetAside() {
        files.Append(kSource, "video");
        files.Append(kOutput, kEarlier);
        rig.host.replace = true;  // "Replace? Yes"
    }

    ConversionRequest Request(ConversionRequest::Existing existing) const {
        ConversionRequest request{kSource, kOutput, 0};
        request.existing = existing;
        return request;
    }

    test::EngineRig rig{kPosixStyle, {L"/tools", {}, false}};
    test::MemoryFiles& files = rig.files;
    test::FakeLauncher& launcher = rig.launcher;
    ConversionEngine& engine = rig.engine;
};

enum class End { Converted, Stopped, Failed, ConverterNotStarted, LaunchFails };

struct RunEndCase {
    const char* name;
    End end;
    ConversionRequest::Existing existing;
    RunOutcome::Kind kind;
};

// Every way a run ends, after the window's "yes" or the queue's "Replace all": the earlier
// file's bytes come back exactly under the destination's name unless the run converted.
TEST_F(SetAside, TheEarlierFileIsGoneOnlyOnceItsReplacementIsConverted) {
    using Existing = ConversionRequest::Existing;
    const RunEndCase cases[] = {
        {"Converted", End::Converted, Existing::Ask, RunOutcome::Kind::Converted},
        {"ConvertedAfterReplaceAll", End::Converted, Existing::Replace,
         RunOutcome::Kind::Converted},
        {"Stopped", End::Stopped, Existing::Ask, RunOutcome::Kind::Stopped},
        {"StoppedAfterReplaceAll", End::Stopped, Existing::Replace, RunOutcome::Kind::Stopped},
        {"Failed", End::Failed, Existing::Ask, RunOutcome::Kind::Failed},
        {"ConverterNotStarted", End::ConverterNotStarted, Existing::Ask,
         RunOutcome::Kind::CouldNotStart},
        {"LaunchFails", End::LaunchFails, Existing::Ask, RunOutcome::Kind::CouldNotStart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)files.Remove(kOutput);
        files.Append(kOutput, kEarlier);
        rig.host.outcomes.clear();
        launcher.failLaunch = c.end == End::LaunchFails;

        const auto started = engine.Start(Request(c.existing));
        if (c.end == End::LaunchFails) {
            EXPECT_EQ(started, ConversionEngine::StartResult::Ended);
        } else {
            ASSERT_EQ(started, ConversionEngine::StartResult::Started);
            // While the run goes on the earlier file is whole, beside the destination.
            EXPECT_EQ(files.Contents(kAside), kEarlier);
            EXPECT_FALSE(files.Exists(kOutput));
            files.Append(kOutput, "half a new conversion");
            switch (c.end) {
                case End::Stopped:
                    engine.Stop();
                    break;
                case End::Failed:
                    launcher.state->exit = ConverterExit{ConverterExit::Kind::Exited, 1};
                    break;
                case End::ConverterNotStarted:
                    launcher.state->exit =
                        ConverterExit{ConverterExit::Kind::ConverterNotStarted, 127};
                    break;
                default:
                    launcher.state->exit = ConverterExit{ConverterExit::Kind::Exited, 0};
                    break;
            }
            engine.OnConverterExited();
        }
        ASSERT_FALSE(engine.IsRunning());
        ASSERT_EQ(rig.host.outcomes.size(), 1u);
        const RunOutcome& outcome = rig.host.outcomes[0];
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.message.find(L"kept as"), std::wstring::npos) << outcome.message;
        EXPECT_FALSE(files.Exists(kAside));
        EXPECT_EQ(files.Contents(kOutput), c.end == End::Converted
                                               ? std::string("half a new conversion")
                                               : std::string(kEarlier));
        EXPECT_FALSE(files.Exists(kLog));
        EXPECT_FALSE(files.Exists(kScript));
    }
}

// What keeps the earlier file from being set aside (on Windows a program holding it open
// without letting it be renamed) refuses the run before anything runs, and leaves the file as
// it was.
TEST_F(SetAside, AFileThatCannotBeSetAsideIsLeftAsItWasAndNothingRuns) {
    files.renameFails = L"Sharing violation";
    EXPECT_EQ(engine.Start(Request(ConversionRequest::Existing::Ask)),
              ConversionEngine::StartResult::Ended);
    ASSERT_EQ(rig.host.outcomes.size(), 1u);
    EXPECT_EQ(rig.host.outcomes[0].kind, RunOutcome::Kind::CouldNotStart);
    EXPECT_EQ(rig.host.outcomes[0].message,
              messages::CannotSetAside(kOutput, L"Sharing violation"));
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_EQ(files.Contents(kOutput), kEarlier);
    EXPECT_FALSE(files.Exists(kAside));
    EXPECT_FALSE(files.Exists(kScript));
    EXPECT_FALSE(files.Exists(kLog));
}

struct InTheWayCase {
    const char* name;
    bool foreign;  // another user's file, in a shared folder
    std::wstring message;
};

// A file under the hidden name is neither removed nor replaced: the earlier file of a run
// that never reached its end (the program ended outright), which the message says is there;
// or, in a shared folder, another user's, which the message does not call the user's own.
class HiddenNameTaken : public SetAside, public ::testing::WithParamInterface<InTheWayCase> {};

TEST_P(HiddenNameTaken, RefusesTheRunAndTouchesNeitherFile) {
    files.Append(kAside, "the file before that");
    if (GetParam().foreign) files.foreign.insert(kAside);
    EXPECT_EQ(engine.Start(Request(ConversionRequest::Existing::Replace)),
              ConversionEngine::StartResult::Ended);
    ASSERT_EQ(rig.host.outcomes.size(), 1u);
    EXPECT_EQ(rig.host.outcomes[0].kind, RunOutcome::Kind::Refused);
    EXPECT_EQ(rig.host.outcomes[0].message, GetParam().message);
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_EQ(files.Contents(kAside), "the file before that");
    EXPECT_EQ(files.Contents(kOutput), kEarlier);
}

INSTANTIATE_TEST_SUITE_P(
    SetAside, HiddenNameTaken,
    ::testing::Values(InTheWayCase{"LeftByARunThatNeverEnded", false,
                                   messages::SetAsideInTheWay(kOutput, kAside)},
                      InTheWayCase{"AnotherUsers", true,
                                   messages::SetAsideNameNotYours(kOutput, kAside)}),
    [](const ::testing::TestParamInfo<InTheWayCase>& tested) {
        return std::string(tested.param.name);
    });

struct NewLockCase {
    const char* name;
    // What happens as the new file that takes the earlier one's name is locked: the reason
    // its lock fails with, if it does.
    std::function<std::wstring(test::FakeLauncher&, test::MemoryFiles&)> atNewLock;
    RunOutcome::Kind kind;
    std::wstring message;
    std::optional<std::string> output;  // what the destination holds afterwards
    std::optional<std::string> aside;   // what the hidden name holds afterwards
};

// The earlier file has gone aside and the new file cannot be locked: the empty file the lock
// made goes and the earlier file comes back under its name; a file another run holds there
// now is that run's, and stays, and the earlier file stays aside, said where.
TEST_F(SetAside, ARunRefusedOnceTheEarlierFileWentAsidePutsItBack) {
    const NewLockCase cases[] = {
        {"TheLockFails",
         [](test::FakeLauncher&, test::MemoryFiles&) {
             return std::wstring(L"No locks available");
         },
         RunOutcome::Kind::CouldNotStart, messages::CannotLock(kOutput, L"No locks available"),
         kEarlier, std::nullopt},
        {"AnotherRunHoldsTheName",
         [](test::FakeLauncher& other, test::MemoryFiles& shared) {
             shared.Append(kOutput, "");
             other.locked->insert(std::wstring(L"destination ") + kOutput);
             return std::wstring();
         },
         RunOutcome::Kind::Refused,
         messages::DestinationBusy(kOutput) +
             messages::EarlierNotPutBack(kOutput, kAside, messages::kAnotherFileInPlace),
         "", kEarlier},
    };
    launcher.makesDestinations = &files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)files.Remove(kOutput);
        (void)files.Remove(kAside);
        files.Append(kOutput, kEarlier);
        launcher.locked->clear();
        rig.host.outcomes.clear();
        int locks = 0;
        launcher.atDestinationLock = [&](const std::wstring&) {
            // The first lock is the earlier file's; the second the new file's.
            return ++locks == 2 ? c.atNewLock(launcher, files) : std::wstring();
        };
        EXPECT_EQ(engine.Start(Request(ConversionRequest::Existing::Replace)),
                  ConversionEngine::StartResult::Ended);
        ASSERT_EQ(rig.host.outcomes.size(), 1u);
        EXPECT_EQ(rig.host.outcomes[0].kind, c.kind);
        EXPECT_EQ(rig.host.outcomes[0].message, c.message);
        EXPECT_TRUE(launcher.launched.empty());
        EXPECT_EQ(files.Exists(kOutput), c.output.has_value());
        EXPECT_EQ(files.Contents(kOutput), c.output.value_or(""));
        EXPECT_EQ(files.Exists(kAside), c.aside.has_value());
        EXPECT_EQ(files.Contents(kAside), c.aside.value_or(""));
        EXPECT_FALSE(files.Exists(kScript));
        EXPECT_FALSE(files.Exists(kLog));
    }
}

// Another run set the earlier file aside between this run's look and its lock, which made an
// empty file in its place: this run is refused as the destination is busy, and removes the
// file its lock made, leaving the other run's earlier file alone.
TEST_F(SetAside, ARunWhoseDestinationWentAsideMeanwhileLeavesNothingInItsPlace) {
    launcher.makesDestinations = &files;
    launcher.atDestinationLock = [&](const std::wstring& destination) {
        if (const auto there = files.Stat(destination); there && destination == kOutput) {
            EXPECT_EQ(files.Rename(kOutput, there->identity, kAside).result,
                      MoveOutcome::Result::Moved);
        }
        return std::wstring();
    };
    EXPECT_EQ(engine.Start(Request(ConversionRequest::Existing::Replace)),
              ConversionEngine::StartResult::Ended);
    ASSERT_EQ(rig.host.outcomes.size(), 1u);
    EXPECT_EQ(rig.host.outcomes[0].kind, RunOutcome::Kind::Refused);
    EXPECT_EQ(rig.host.outcomes[0].message, messages::DestinationBusy(kOutput));
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_FALSE(files.Exists(kOutput));
    EXPECT_EQ(files.Contents(kAside), kEarlier);
    EXPECT_FALSE(files.Exists(kScript));
    EXPECT_FALSE(files.Exists(kLog));
}

// A run that made nothing but whose destination's name is taken at its end (the log could not
// be read, and the converter, left alone, still writes there): the earlier file replaces
// nothing, stays aside, and the message says where it is.
TEST_F(SetAside, AnEarlierFileThatCannotBePutBackIsKeptAndSaidWhereItIs) {
    ASSERT_EQ(engine.Start(Request(ConversionRequest::Existing::Ask)),
              ConversionEngine::StartResult::Started);
    files.Append(kLog, "ffmpeg version 7\n");
    files.Append(kOutput, "what the converter writes");
    files.failRead = true;
    for (int tick = 0; tick < 50 && engine.IsRunning(); ++tick) {
        const auto id = rig.timers.WaitNext();
        ASSERT_TRUE(id);
        engine.OnTimer(*id);
    }
    ASSERT_FALSE(engine.IsRunning());
    ASSERT_EQ(rig.host.outcomes.size(), 1u);
    EXPECT_EQ(rig.host.outcomes[0].kind, RunOutcome::Kind::LogUnreadable);
    const std::wstring told =
        messages::EarlierNotPutBack(kOutput, kAside, messages::kAnotherFileInPlace);
    EXPECT_TRUE(rig.host.outcomes[0].message.ends_with(told)) << rig.host.outcomes[0].message;
    EXPECT_EQ(files.Contents(kAside), kEarlier);
    EXPECT_EQ(files.Contents(kOutput), "what the converter writes");
}

}  // namespace
}  // namespace vexlo
