// The watch folder's rules on a clock moved by hand: which names are left alone, when an
// arriving file has arrived, what is converted, and what is remembered of a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/queue/runner.h"
#include "core/watch/arrivals.h"
#include "support/fakes.h"
#include "support/manual_clock.h"
#include "support/named_case.h"

namespace vexlo {
namespace {

using namespace std::chrono_literals;

struct NameCase {
    const char* name;
    std::wstring file;
    bool hiddenMark;
    std::optional<PassOver> expected;
};
VEXLO_PRINT_CASE_AS_NAME(NameCase)

class PassedOverNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PassedOverNames, AreLeftAloneWithTheirReason) {
    const NameCase& c = GetParam();
    EXPECT_EQ(PassedOver(c.file, c.hiddenMark), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Watch, PassedOverNames,
    ::testing::Values(NameCase{"Video", L"spot.mp4", false, std::nullopt},
                      NameCase{"VideoInCapitals", L"SPOT.MOV", false, std::nullopt},
                      NameCase{"VideoWithDots", L"spot.final.v2.mxf", false, std::nullopt},
                      NameCase{"DotHidden", L".spot.mp4", false, PassOver::Hidden},
                      NameCase{"RsyncTemporary", L".spot.mp4.Xa3bQ9", false, PassOver::Hidden},
                      NameCase{"HiddenMark", L"spot.mp4", true, PassOver::Hidden},
                      NameCase{"FirefoxPart", L"spot.mp4.part", false, PassOver::Unfinished},
                      NameCase{"PartInCapitals", L"spot.mp4.PART", false, PassOver::Unfinished},
                      NameCase{"ChromeDownload", L"spot.mp4.crdownload", false,
                               PassOver::Unfinished},
                      NameCase{"Qbittorrent", L"spot.mp4.!qB", false, PassOver::Unfinished},
                      NameCase{"Temporary", L"spot.mp4.tmp", false, PassOver::Temporary},
                      NameCase{"OfficeLock", L"~$spot.mp4", false, PassOver::OfficeLock},
                      NameCase{"TransportStream", L"spot.ts", false, PassOver::NotVideo},
                      NameCase{"Text", L"readme.txt", false, PassOver::NotVideo},
                      NameCase{"NoExtension", L"mp4", false, PassOver::NotVideo}));

FileStamp Stamp(std::uintmax_t size, std::int64_t modified) {
    FileStamp stamp;
    stamp.regular = true;
    stamp.size = size;
    stamp.modified = modified;
    return stamp;
}

struct ConvertCase {
    const char* name;
    std::optional<FileStamp> destination;
    bool expected;
};
VEXLO_PRINT_CASE_AS_NAME(ConvertCase)

class DestinationDecides : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(DestinationDecides, WhetherASourceIsConverted) {
    EXPECT_EQ(NeedsConverting(Stamp(1000, 50), GetParam().destination), GetParam().expected);
}

FileStamp FolderStamp() {
    FileStamp stamp = Stamp(0, 99);
    stamp.regular = false;
    stamp.folder = true;
    return stamp;
}

INSTANTIATE_TEST_SUITE_P(Watch, DestinationDecides,
                         ::testing::Values(ConvertCase{"Missing", std::nullopt, true},
                                           ConvertCase{"Older", Stamp(500, 49), true},
                                           ConvertCase{"Empty", Stamp(0, 99), true},
                                           ConvertCase{"AFolder", FolderStamp(), true},
                                           ConvertCase{"SameTime", Stamp(500, 50), false},
                                           ConvertCase{"Newer", Stamp(500, 51), false}));

class ArrivalsTest : public ::testing::Test {
protected:
    // Time passes, and the watch looks at every settling name again, as it does at its
    // next check; what is ready then is taken.
    std::vector<std::wstring> After(std::chrono::milliseconds wait,
                                    const std::map<std::wstring, Sighting>& now) {
        clock.SleepUntil(clock.Now() + wait);
        for (const auto& name : arrivals.Settling()) {
            const auto found = now.find(name);
            if (found == now.end()) {
                arrivals.Gone(name);
            } else {
                arrivals.Saw(name, found->second);
            }
        }
        return arrivals.TakeReady();
    }

    ManualClock clock;
    Arrivals arrivals{clock, 3s};
    const std::vector<std::wstring> none;
    const std::vector<std::wstring> spot{L"spot.mp4"};
};

TEST_F(ArrivalsTest, AFileIsTakenOnlyOnceItStoodStillForTheSettleTime) {
    // Written in chunks a second apart: each look finds it grown, so it is never taken
    // while it grows, however long the copy.
    arrivals.Saw(L"spot.mp4", {100, 1});
    for (std::uintmax_t size = 200; size <= 1000; size += 100) {
        EXPECT_EQ(After(1s, {{L"spot.mp4", {size, static_cast<std::int64_t>(size)}}}), none);
    }
    // Its size alone may stand still while its time of change moves: still arriving.
    EXPECT_EQ(After(2s, {{L"spot.mp4", {1000, 1001}}}), none);
    EXPECT_EQ(arrivals.NextCheck(), clock.Now() + 3s);
    EXPECT_EQ(After(2999ms, {{L"spot.mp4", {1000, 1001}}}), none);
    EXPECT_EQ(After(1ms, {{L"spot.mp4", {1000, 1001}}}), spot);
    // Given once: in hand until its run ends.
    EXPECT_EQ(After(10s, {{L"spot.mp4", {1000, 1001}}}), none);
    EXPECT_FALSE(arrivals.NextCheck().has_value());
}

TEST_F(ArrivalsTest, ASettledFileIsTakenOnlyAfterALookAtTheEndOfTheSettleTime) {
    arrivals.Saw(L"spot.mp4", {100, 1});
    clock.SleepUntil(clock.Now() + 10s);
    // No look since the first: it may have changed meanwhile without a notice (a share).
    EXPECT_EQ(arrivals.TakeReady(), none);
    EXPECT_EQ(arrivals.NextCheck(), clock.Now() - 7s);
    arrivals.Saw(L"spot.mp4", {100, 1});
    EXPECT_EQ(arrivals.TakeReady(), spot);
}

TEST_F(ArrivalsTest, AFileRenamedInWholeIsTakenAtOnceUnlessItChangesAfter) {
    arrivals.Saw(L"spot.mp4", {1000, 1}, true);
    EXPECT_EQ(arrivals.NextCheck(), clock.Now());
    EXPECT_EQ(arrivals.TakeReady(), spot);

    // Renamed in, then written to again: a writer at work, which must settle.
    arrivals.Saw(L"other.mp4", {1000, 1}, true);
    arrivals.Saw(L"other.mp4", {2000, 2});
    EXPECT_EQ(arrivals.TakeReady(), none);
    EXPECT_EQ(After(3s, {{L"other.mp4", {2000, 2}}}), std::vector<std::wstring>{L"other.mp4"});
}

TEST_F(ArrivalsTest, AFailedFileIsNotTriedAgainUntilItChanges) {
    arrivals.Saw(L"spot.mp4", {1000, 1}, true);
    ASSERT_EQ(arrivals.TakeReady(), spot);
    arrivals.Failed(L"spot.mp4");
    // Seen again as it was, by a notice or a look at the whole folder: left alone.
    arrivals.Saw(L"spot.mp4", {1000, 1});
    arrivals.Saw(L"spot.mp4", {1000, 1}, true);
    EXPECT_EQ(After(1h, {{L"spot.mp4", {1000, 1}}}), none);
    EXPECT_TRUE(arrivals.Tracks(L"spot.mp4"));
    // New content settles and is tried again.
    arrivals.Saw(L"spot.mp4", {2000, 2});
    EXPECT_EQ(After(3s, {{L"spot.mp4", {2000, 2}}}), spot);
}

TEST_F(ArrivalsTest, NamesAreForgottenOnceConvertedOrGone) {
    arrivals.Saw(L"a.mp4", {1, 1}, true);
    arrivals.Saw(L"b.mp4", {1, 1}, true);
    arrivals.Saw(L"c.mp4", {1, 1});
    ASSERT_EQ(arrivals.TakeReady(), (std::vector<std::wstring>{L"a.mp4", L"b.mp4"}));
    EXPECT_TRUE(arrivals.FirstPassOver(L".d.mp4"));
    EXPECT_FALSE(arrivals.FirstPassOver(L".d.mp4"));
    arrivals.Converted(L"a.mp4");
    arrivals.Failed(L"b.mp4");
    EXPECT_EQ(arrivals.Kept(), 3u);  // b failed, c settling, .d said
    // A look at the whole folder finds only c: the failure's memory goes with its file.
    arrivals.KeepOnly({L"c.mp4"});
    EXPECT_EQ(arrivals.Kept(), 1u);
    EXPECT_TRUE(arrivals.FirstPassOver(L".d.mp4"));  // said again should it come back
    arrivals.Gone(L".d.mp4");
    arrivals.Gone(L"c.mp4");
    EXPECT_EQ(arrivals.Kept(), 0u);
}

TEST_F(ArrivalsTest, ANameInHandStaysUntilItsRunEndsAndNewContentGoesAgain) {
    arrivals.Saw(L"spot.mp4", {1000, 1}, true);
    ASSERT_EQ(arrivals.TakeReady(), spot);
    // Gone and back with new content while it converts (a re-delivery).
    arrivals.Gone(L"spot.mp4");
    arrivals.KeepOnly({});
    EXPECT_TRUE(arrivals.Tracks(L"spot.mp4"));
    arrivals.Saw(L"spot.mp4", {2000, 2}, true);
    EXPECT_EQ(arrivals.TakeReady(), none);
    arrivals.Converted(L"spot.mp4");
    // The converted .ts is older than the new content; it settles and goes again.
    EXPECT_EQ(After(1s, {{L"spot.mp4", {2000, 2}}}), none);
    EXPECT_EQ(After(3s, {{L"spot.mp4", {2000, 2}}}), spot);
}

TEST_F(ArrivalsTest, AFileItsWriterStillHoldsSettlesAgain) {
    arrivals.Saw(L"spot.mp4", {1000, 1}, true);
    ASSERT_EQ(arrivals.TakeReady(), spot);
    arrivals.StillHeld(L"spot.mp4");
    EXPECT_EQ(arrivals.TakeReady(), none);
    EXPECT_EQ(After(3s, {{L"spot.mp4", {1000, 1}}}), spot);
}

TEST_F(ArrivalsTest, TenThousandArrivalsLeaveNothingBehind) {
    for (int i = 0; i < 10000; ++i) {
        const std::wstring name = L"spot" + std::to_wstring(i) + L".mp4";
        arrivals.Saw(name, {1000, i}, true);
        for (const auto& taken : arrivals.TakeReady()) {
            if (i % 10 == 0) {
                arrivals.Failed(taken);
                arrivals.Gone(taken);  // moved away by the user
            } else {
                arrivals.Converted(taken);
            }
        }
    }
    EXPECT_EQ(arrivals.Kept(), 0u);
}

// The runner fed while it runs: a converter waits for the next file, wakes for each one
// added and at Close, and the files done are let go into the tally.
TEST(WatchRunner, WaitsForFilesAddedAndLetsGoOfThoseDone) {
    test::MemoryFiles files;
    Runner runner(files, kPosixStyle);
    runner.KeepOpen(2);
    std::vector<std::wstring> converted;
    std::thread converter([&] {
        while (const auto turn = runner.Next()) {
            converted.push_back(turn->job.source);
            const bool fails = turn->job.source.find(L"bad") != std::wstring::npos;
            runner.Finished(turn->index,
                            fails ? RunOutcome::Refused(L"no") : RunOutcome::Converted());
        }
    });
    for (int i = 0; i < 50; ++i) {
        const std::wstring name = (i % 10 == 9 ? L"/in/bad" : L"/in/a") + std::to_wstring(i);
        ASSERT_FALSE(runner.Add({{name + L".mp4", L"/out/" + name.substr(4) + L".ts"}}));
    }
    runner.Close();
    converter.join();
    EXPECT_EQ(converted.size(), 50u);
    EXPECT_TRUE(runner.Records().empty());
    const Tally tally = runner.Counted();
    EXPECT_EQ(tally.total, 50u);
    EXPECT_EQ(tally.Converted(), 45u);
    ASSERT_EQ(tally.failures.size(), 2u);  // the last ones by name, the others counted
    EXPECT_EQ(tally.failuresUnnamed, 3u);
    EXPECT_EQ(tally.failures.back().first.source, L"/in/bad49.mp4");
}

TEST(WatchRunner, RefusesAFileWhoseDestinationIsWaitingOrRunning) {
    test::MemoryFiles files;
    Runner runner(files, kPosixStyle);
    runner.KeepOpen(10);
    ASSERT_FALSE(runner.Add({{L"/in/a.mp4", L"/out/a.ts"}}));
    const auto same = runner.Add({{L"/in/a.mov", L"/out/a.ts"}});
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->first.source, L"/in/a.mp4");
    const auto turn = runner.Next();
    ASSERT_TRUE(turn.has_value());
    runner.Finished(turn->index, RunOutcome::Converted());
    // Once the first is done, the second may go (the watch decides by the .ts's time).
    EXPECT_FALSE(runner.Add({{L"/in/a.mov", L"/out/a.ts"}}));
    runner.Close();
    EXPECT_TRUE(runner.Next().has_value());
    EXPECT_FALSE(runner.Next().has_value());
}

}  // namespace
}  // namespace vexlo
