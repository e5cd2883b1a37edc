// `vexlo watch` itself, with real ffmpeg and clips made by its lavfi sources: what is there
// at the start and what arrives, a copy still under way, the names of unfinished files, a
// broken file, a delivery of new content, a kill and a restart, a termination request, the
// folder removed and made again, and --done-dir.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_support.h"
#include "support/process_gone.h"
#include "support/temp_dir.h"

namespace vexlo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::Ran;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Long enough for a conversion on a busy machine; every wait ends as soon as what it
// waits for is there.
constexpr auto kPatience = std::chrono::seconds(90);

bool WaitUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

double Duration(const fs::path& file) {
    const std::string command = "ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                file.string() + "' > '" + file.string() + ".duration'";
    if (std::system(command.c_str()) != 0) return 0;
    const std::string text = ReadFile(file.string() + ".duration");
    fs::remove(file.string() + ".duration");
    return text.empty() ? 0 : std::stod(text);
}

// FOLDER `in`, OUT `out`, the clips made in `staging` on the same file system, and the
// program's own temporary directory, so that a test sees everything it leaves there.
class Watch : public ::testing::Test {
protected:
    Watch() {
        fs::create_directory(dir / "in");
        fs::create_directory(dir / "staging");
    }
    ~Watch() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            test::Finish(pid_, io);
        }
    }

    void StartWatch(const std::vector<std::string>& extra = {}, const char* settle = "1") {
        std::vector<std::string> args{"watch",  "--json", "--settle",  settle,
                                      "--jobs", "1",      "--out-dir", "out"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("in");
        pid_ = test::Start(args, io, dir.path(), nullptr, tmp.path().c_str());
    }
    // Ends the watch with `signal`: its status and output.
    Ran Stop(int signal = SIGTERM) {
        ::kill(pid_, signal);
        const Ran ran = test::Finish(pid_, io);
        pid_ = -1;
        return ran;
    }

    std::vector<json> Events() const {
        std::vector<json> events;
        std::istringstream lines(ReadFile(io / "stdout"));
        for (std::string line; std::getline(lines, line);) {
            if (line.empty()) continue;
            // A line being written is not whole yet.
            try {
                events.push_back(json::parse(line));
            } catch (const json::exception&) {
            }
        }
        return events;
    }
    std::vector<json> Of(const std::string& kind, const std::string& name) const {
        std::vector<json> found;
        for (const json& e : Events()) {
            const std::string source = e.value("source", e.value("path", ""));
            if (e.at("event") == kind &&
                (name.empty() || source == "in/" + name || source == name)) {
                found.push_back(e);
            }
        }
        return found;
    }
    bool AwaitEvent(const std::string& kind, const std::string& name, std::size_t count = 1) {
        return WaitUntil([&] { return Of(kind, name).size() >= count; });
    }

    // A clip of `seconds` in `staging`, returned by its path.
    fs::path Clip(const std::string& name, int seconds = 2) {
        const fs::path clip = dir / "staging" / name;
        const std::string length = std::to_string(seconds);
        const std::string command =
            "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=" + length +
            " -f lavfi -i sine=duration=" + length + " -c:v mpeg4 -c:a aac '" + clip.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return clip;
    }
    // Renamed into the folder whole, as a careful copying tool delivers.
    void Deliver(const std::string& name, int seconds = 2) {
        fs::rename(Clip(name, seconds), dir / "in" / name);
    }

    // Files left in OUT that are not a finished .ts, and in the temporary directory.
    std::vector<std::string> Stray() const {
        std::vector<std::string> found;
        if (fs::exists(dir / "out")) {
            for (const auto& entry : fs::directory_iterator(dir / "out")) {
                if (entry.path().extension() != ".ts" || entry.path().filename().string()[0] == '.')
                    found.push_back(entry.path().string());
            }
        }
        for (const auto& entry : fs::directory_iterator(tmp.path())) {
            found.push_back(entry.path().string());
        }
        return found;
    }

    TempDir dir, io, tmp;
    pid_t pid_ = -1;
};

TEST_F(Watch, AFileThereAtTheStartAndOneRenamedInAreEachConvertedOnce) {
    Deliver("there.mp4");
    StartWatch();
    ASSERT_TRUE(AwaitEvent("finished", "there.mp4")) << ReadFile(io / "stderr");
    ASSERT_FALSE(Of("watching", "").empty());
    Deliver("later.mov");
    ASSERT_TRUE(AwaitEvent("finished", "later.mov")) << ReadFile(io / "stderr");
    for (const char* name : {"there.mp4", "later.mov"}) {
        const auto finished = Of("finished", name);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].at("outcome"), "converted") << finished[0];
        EXPECT_EQ(Of("started", name).size(), 1u);
    }
    EXPECT_TRUE(test::IsTransportStream(dir / "out/there.ts"));
    EXPECT_GT(Duration(dir / "out/later.ts"), 1.8);
    const Ran ran = Stop();
    EXPECT_EQ(ran.status, 130) << ran.err;
    const auto summary = Of("summary", "");
    ASSERT_EQ(summary.size(), 1u) << ran.out;
    EXPECT_EQ(summary[0].at("converted"), 2);
    EXPECT_EQ(summary[0].at("watch"), true);
    EXPECT_EQ(Stray(), std::vector<std::string>{});
}

// A copy that opens, appends and closes a chunk every 0.4 s is never taken while it goes
// on (each close is no sign of its end); once it stood still for the settle time it is,
// whole. The settle time is far above the pace of the copy, so that a busy machine does
// not make a pause of it.
TEST_F(Watch, AFileWrittenInSlowChunksIsTakenOnlyOnceTheCopyEnds) {
    const std::string clip = ReadFile(Clip("slow.mp4", 3));
    StartWatch({}, "5");
    ASSERT_TRUE(AwaitEvent("watching", ""));
    const std::size_t chunks = 10;
    const std::size_t chunk = clip.size() / chunks + 1;
    auto last = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < clip.size(); at += chunk) {
        std::ofstream(dir / "in/slow.mp4", std::ios::binary | std::ios::app)
            << clip.substr(at, chunk);
        const auto now = std::chrono::steady_clock::now();
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(now - last);
        last = now;
        ASSERT_TRUE(Of("started", "slow.mp4").empty())
            << "taken with " << at << " bytes, " << gap.count() << " ms after the last chunk";
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    ASSERT_TRUE(AwaitEvent("finished", "slow.mp4")) << ReadFile(io / "stderr");
    EXPECT_EQ(Of("finished", "slow.mp4")[0].at("outcome"), "converted");
    EXPECT_NEAR(Duration(dir / "out/slow.ts"), 3.0, 0.3);
}

TEST_F(Watch, HiddenAndUnfinishedNamesAreLeftAloneUntilRenamed) {
    struct Left {
        const char* name;
        const char* reason;
    };
    const std::vector<Left> left{
        {".hidden.mp4", "hidden"},       {".spot.mp4.Xq7aZ2", "hidden"},
        {"spot.mp4.part", "unfinished"}, {"spot.mp4.crdownload", "unfinished"},
        {"spot.mp4.tmp", "temporary"},   {"~$spot.mp4", "office-lock"},
        {"notes.txt", "not-video"}};
    StartWatch();
    ASSERT_TRUE(AwaitEvent("watching", ""));
    for (const Left& l : left) fs::copy_file(Clip("c.mp4"), dir / "in" / l.name);
    for (const Left& l : left) {
        ASSERT_TRUE(AwaitEvent("passed-over", l.name)) << l.name;
        EXPECT_EQ(Of("passed-over", l.name)[0].at("reason"), l.reason) << l.name;
    }
    // The download is done: renamed to its own name, it goes at once.
    fs::rename(dir / "in/spot.mp4.part", dir / "in/spot.mp4");
    ASSERT_TRUE(AwaitEvent("finished", "spot.mp4")) << ReadFile(io / "stderr");
    EXPECT_EQ(Of("finished", "spot.mp4")[0].at("outcome"), "converted");
    EXPECT_EQ(Of("started", "").size(), 1u);
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(dir / "out")) {
        made.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(made, std::vector<std::string>{"spot.ts"});
    for (const Left& l : left) EXPECT_EQ(Of("passed-over", l.name).size(), 1u) << l.name;
}

TEST_F(Watch, ABrokenFileIsTriedOnceUntilItChanges) {
    StartWatch();
    ASSERT_TRUE(AwaitEvent("watching", ""));
    WriteFile(dir / "staging/broken.mp4", "not a video at all");
    fs::rename(dir / "staging/broken.mp4", dir / "in/broken.mp4");
    ASSERT_TRUE(AwaitEvent("finished", "broken.mp4")) << ReadFile(io / "stderr");
    EXPECT_NE(Of("finished", "broken.mp4")[0].at("outcome"), "converted");
    // Touched as it is (its mode), and a notice of another file after it: not tried again.
    fs::permissions(dir / "in/broken.mp4", fs::perms::others_read, fs::perm_options::remove);
    Deliver("good.mp4");
    ASSERT_TRUE(AwaitEvent("finished", "good.mp4")) << ReadFile(io / "stderr");
    EXPECT_EQ(Of("started", "broken.mp4").size(), 1u);
    // New content under its name is tried again.
    fs::rename(Clip("broken.mp4"), dir / "in/broken.mp4");
    ASSERT_TRUE(AwaitEvent("finished", "broken.mp4", 2)) << ReadFile(io / "stderr");
    EXPECT_EQ(Of("finished", "broken.mp4")[1].at("outcome"), "converted");
}

// New content under the name of a file converted before replaces its .ts, once converted;
// a restart converts neither again.
TEST_F(Watch, ANewDeliveryUnderTheSameNameReplacesTheTsAndARestartConvertsNothing) {
    Deliver("spot.mp4", 2);
    StartWatch();
    ASSERT_TRUE(AwaitEvent("finished", "spot.mp4")) << ReadFile(io / "stderr");
    EXPECT_NEAR(Duration(dir / "out/spot.ts"), 2.0, 0.3);
    // The file systems' times may be coarse: the new content is later by a second at least.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Deliver("spot.mp4", 4);
    ASSERT_TRUE(AwaitEvent("finished", "spot.mp4", 2)) << ReadFile(io / "stderr");
    EXPECT_EQ(Of("finished", "spot.mp4")[1].at("outcome"), "converted");
    EXPECT_NEAR(Duration(dir / "out/spot.ts"), 4.0, 0.3);
    EXPECT_EQ(Stop().status, 130);

    StartWatch();
    ASSERT_TRUE(AwaitEvent("watching", ""));
    Deliver("other.mp4");
    // The other one is converted after the first look at the folder: spot.mp4 was passed.
    ASSERT_TRUE(AwaitEvent("finished", "other.mp4")) << ReadFile(io / "stderr");
    EXPECT_TRUE(Of("started", "spot.mp4").empty());
}

// A stand-in converter that writes part of its output and runs on until stopped, in the
// folder the watch runs in, which it takes before any on the PATH.
void InstallSlowConverter(const fs::path& folder) {
    WriteFile(folder / "ffmpeg",
              "#!/bin/sh\nfor a; do out=${a#file:}; done\n"
              "echo $$ > \"$(dirname \"$out\")/../converter.pid\"\nprintf 'partial' > \"$out\"\n"
              "printf '  Duration: 00:01:00.00, start\\n' >&2\nsleep 60\n",
              true);
}

TEST_F(Watch, KilledOutrightMidRunItLeavesNothingFinishedAndARestartConvertsAgain) {
    InstallSlowConverter(dir.path());
    Deliver("spot.mp4");
    StartWatch();
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir / "converter.pid"); }));
    ASSERT_TRUE(AwaitEvent("started", "spot.mp4"));
    Stop(SIGKILL);
    EXPECT_TRUE(test::ProcessGone(std::stoi(ReadFile(dir / "converter.pid"))));
    // At most the empty name the run held for its destination: nothing that looks finished.
    EXPECT_TRUE(!fs::exists(dir / "out/spot.ts") || fs::file_size(dir / "out/spot.ts") == 0);
    // The restart, with ffmpeg itself.
    fs::remove(dir / "ffmpeg");
    StartWatch();
    ASSERT_TRUE(AwaitEvent("finished", "spot.mp4")) << ReadFile(io / "stderr");
    EXPECT_EQ(Of("finished", "spot.mp4")[0].at("outcome"), "converted");
    EXPECT_NEAR(Duration(dir / "out/spot.ts"), 2.0, 0.3);
}

TEST_F(Watch, ATerminationRequestStopsTheConversionInHandAndEndsWith130) {
    InstallSlowConverter(dir.path());
    Deliver("spot.mp4");
    StartWatch();
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir / "converter.pid"); }));
    ASSERT_TRUE(AwaitEvent("started", "spot.mp4"));
    const Ran ran = Stop(SIGTERM);
    EXPECT_EQ(ran.status, 130) << ran.err;
    EXPECT_TRUE(test::ProcessGone(std::stoi(ReadFile(dir / "converter.pid"))));
    EXPECT_FALSE(fs::exists(dir / "out/spot.ts"));
    EXPECT_EQ(Stray(), std::vector<std::string>{});
    const auto summary = Of("summary", "");
    ASSERT_EQ(summary.size(), 1u) << ran.out;
    EXPECT_EQ(summary[0].at("converted"), 0);
    EXPECT_EQ(summary[0].at("interrupted"), true);
}

TEST_F(Watch, AFolderRemovedIsSaidOnceAndWatchedAgainWhenItIsBack) {
    StartWatch();
    ASSERT_TRUE(AwaitEvent("watching", ""));
    fs::remove_all(dir / "in");
    ASSERT_TRUE(AwaitEvent("folder-gone", ""));
    fs::create_directory(dir / "in");
    ASSERT_TRUE(AwaitEvent("folder-back", ""));
    Deliver("spot.mp4");
    ASSERT_TRUE(AwaitEvent("finished", "spot.mp4")) << ReadFile(io / "stderr");
    EXPECT_EQ(Of("finished", "spot.mp4")[0].at("outcome"), "converted");
    EXPECT_EQ(Of("folder-gone", "").size(), 1u);
}

TEST_F(Watch, DoneDirTakesEachConvertedSourceAndReplacesNothing) {
    fs::create_directory(dir / "done");
    WriteFile(dir / "done/taken.mp4", "the user's own");
    StartWatch({"--done-dir", "done"});
    ASSERT_TRUE(AwaitEvent("watching", ""));
    Deliver("spot.mp4");
    ASSERT_TRUE(AwaitEvent("moved", "spot.mp4")) << ReadFile(io / "stderr");
    EXPECT_FALSE(fs::exists(dir / "in/spot.mp4"));
    EXPECT_TRUE(fs::exists(dir / "done/spot.mp4"));
    Deliver("taken.mp4");
    ASSERT_TRUE(AwaitEvent("not-moved", "taken.mp4")) << ReadFile(io / "stderr");
    EXPECT_EQ(ReadFile(dir / "done/taken.mp4"), "the user's own");
    EXPECT_TRUE(fs::exists(dir / "in/taken.mp4"));
    EXPECT_TRUE(fs::exists(dir / "out/taken.ts"));
}

struct DoneDirCase {
    const char* name;
    std::function<std::string(const fs::path& dir)> doneDir;
    const char* said;
};

TEST(WatchRefusal, ADoneDirInsideTheFolderOrElsewhereIsRefusedAtTheStart) {
    TempDir dir;
    fs::create_directories(dir / "in/done");
    const std::vector<DoneDirCase> cases{
        {"TheFolderItself", [](const fs::path&) { return std::string("in"); },
         "or a folder inside"},
        {"Inside", [](const fs::path&) { return std::string("in/done"); }, "or a folder inside"},
        {"Missing", [](const fs::path&) { return std::string("gone"); }, "no folder"},
        {"OtherFileSystem", [](const fs::path&) { return std::string("/dev/shm"); },
         "not on the file system"}};
    for (const DoneDirCase& c : cases) {
        struct stat shm {
        }, here{};
        if (std::string(c.name) == "OtherFileSystem" &&
            (::stat("/dev/shm", &shm) != 0 || ::stat(dir.path().c_str(), &here) != 0 ||
             shm.st_dev == here.st_dev)) {
            continue;  // no second file system to try
        }
        const Ran ran = test::RunVexlo(
            {"watch", "--out-dir", "out", "--done-dir", c.doneDir(dir.path()), "in"}, dir.path());
        EXPECT_EQ(ran.status, 1) << c.name << ran.err;
        EXPECT_NE(ran.err.find(c.said), std::string::npos) << c.name << ran.err;
        EXPECT_FALSE(fs::exists(dir / "out")) << c.name;
    }
}

}  // namespace
}  // namespace vexlo
