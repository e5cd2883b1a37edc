// Batches of the command line: conversions at once (--jobs), JSON events (--json), and the
// private directory that keeps the converter's own files out of the user's folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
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

// The program in `cwd` with its own temporary directory, so that a test sees everything
// it leaves there.
class Batch : public ::testing::Test {
protected:
    pid_t Start(const std::vector<std::string>& args) {
        return test::Start(args, io, dir.path(), nullptr, tmp.path().c_str());
    }
    Ran Finish(pid_t pid) { return test::Finish(pid, io); }
    Ran Run(const std::vector<std::string>& args) { return Finish(Start(args)); }

    // Names of every file left under the directory and under the temporary directory.
    std::vector<std::string> Stray() const {
        std::vector<std::string> found;
        for (const auto& root : {dir.path(), tmp.path()}) {
            for (const auto& entry : fs::recursive_directory_iterator(root)) {
                const std::string name = entry.path().filename().string();
                if (name == "log.txt" || name == "vexloCmd.bat" || root == tmp.path()) {
                    found.push_back(entry.path().string());
                }
            }
        }
        return found;
    }

    void MakeClip(const std::string& name) {
        const std::string command =
            "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=2 "
            "-f lavfi -i sine=duration=2 -c:v mpeg4 -c:a aac '" +
            (dir / name).string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    bool IsTransportStream(const std::string& name) const {
        const std::string command =
            "ffprobe -v error -show_entries format=format_name -of csv=p=0 '" +
            (dir / name).string() + "' | grep -qx mpegts";
        return std::system(command.c_str()) == 0;
    }

    // A stand-in converter; its last argument is the output, its standard error the log.
    void InstallStandIn(const std::string& body) {
        WriteFile(dir / "ffmpeg", "#!/bin/sh\nfor a; do out=${a#file:}; done\n" + body, true);
    }

    TempDir dir, io, tmp;
};

std::vector<json> Events(const std::string& out) {
    std::vector<json> events;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        events.push_back(json::parse(line));  // throws on anything but one JSON object
        EXPECT_TRUE(events.back().is_object()) << line;
    }
    return events;
}

std::vector<json> Of(const std::vector<json>& events, const std::string& kind,
                     const std::string& source) {
    std::vector<json> found;
    for (const auto& e : events) {
        if (e.at("event") == kind && (source.empty() || e.value("source", "") == source)) {
            found.push_back(e);
        }
    }
    return found;
}

// Real ffmpeg on lavfi clips, two at once, one source broken: every line parses, each file
// has its start, its progress up to its duration and its typed end.
TEST_F(Batch, JsonEventsParseAndTellEachFilesProgressAndOutcome) {
    MakeClip("a.mp4");
    WriteFile(dir / "broken.mp4", "this is not a video");
    MakeClip("c.mp4");
    fs::create_directory(dir / "out");
    const Ran ran = Run(
        {"convert", "--json", "--jobs", "2", "--out-dir", "out", "a.mp4", "broken.mp4", "c.mp4"});
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    std::vector<json> events;
    ASSERT_NO_THROW(events = Events(ran.out)) << ran.out;
    for (const std::string source : {"a.mp4", "c.mp4"}) {
        EXPECT_TRUE(IsTransportStream("out/" + source.substr(0, 1) + ".ts"));
        ASSERT_EQ(Of(events, "started", source).size(), 1u) << ran.out;
        EXPECT_EQ(Of(events, "started", source)[0].at("destination"),
                  "out/" + source.substr(0, 1) + ".ts");
        const auto progress = Of(events, "progress", source);
        ASSERT_FALSE(progress.empty()) << ran.out;
        EXPECT_EQ(progress.back().at("percent"), 100);
        EXPECT_EQ(progress.back().at("duration"), "00:00:02.00");
        EXPECT_DOUBLE_EQ(progress.back().at("duration_seconds").get<double>(), 2.0);
        EXPECT_GE(progress.back().at("time_seconds").get<double>(), 1.9);
        EXPECT_TRUE(progress.back().at("speed").is_number()) << progress.back();
        const auto finished = Of(events, "finished", source);
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].at("outcome"), "converted");
        EXPECT_EQ(finished[0].at("message"), "Conversion OK");
    }
    const auto broken = Of(events, "finished", "broken.mp4");
    ASSERT_EQ(broken.size(), 1u) << ran.out;
    EXPECT_EQ(broken[0].at("outcome"), "failed");
    EXPECT_EQ(broken[0].at("exit_status"), 1);
    EXPECT_NE(broken[0].at("converter_messages").get<std::string>().find("Invalid data found"),
              std::string::npos);
    ASSERT_EQ(events.back().at("event"), "summary");
    EXPECT_EQ(events.back().at("files"), 3);
    EXPECT_EQ(events.back().at("converted"), 2);
    EXPECT_EQ(Stray(), std::vector<std::string>{});
}

// A converter's shell stopped from outside (scancel, a job's process group signalled):
// the failure says which signal ended it.
TEST_F(Batch, JsonSaysWhichSignalStoppedTheConvertersShell) {
    InstallStandIn(
        "echo $PPID > \"$out.shell\"\nprintf '  Duration: 00:01:00.00, start\\n' >&2\n"
        "sleep 60\n");
    WriteFile(dir / "a.mp4", "video");
    const pid_t pid = Start({"convert", "--json", "a.mp4", "a.ts"});
    for (int i = 0; i < 1000 && ReadFile(dir / "a.ts.shell").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string shell = ReadFile(dir / "a.ts.shell");
    ASSERT_FALSE(shell.empty());
    ASSERT_EQ(::kill(std::stoi(shell), SIGTERM), 0);
    const Ran ran = Finish(pid);
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    std::vector<json> events;
    ASSERT_NO_THROW(events = Events(ran.out)) << ran.out;
    const auto finished = Of(events, "finished", "a.mp4");
    ASSERT_EQ(finished.size(), 1u) << ran.out;
    EXPECT_EQ(finished[0].at("outcome"), "failed");
    EXPECT_EQ(finished[0].value("signal", 0), SIGTERM) << finished[0];
    EXPECT_FALSE(finished[0].contains("exit_status")) << finished[0];
}

// One converter, two files: the second file's events start from no time and tell its
// own progress, the percentage from the fractional times.
TEST_F(Batch, JsonProgressOfTheSecondFileStartsFromNoTime) {
    InstallStandIn(
        "case \"$*\" in *long*) d=00:00:20.00 t=00:00:20.02 ;; *) d=00:00:05.00 t=00:00:02.36 "
        ";; esac\n"
        "printf '  Duration: %s, start\\n' $d >&2\n"
        "printf 'frame=1 time=%s bitrate=1 speed=1.5x\\n' $t >&2\n"
        "printf ts > \"$out\"\n");
    WriteFile(dir / "long.mp4", "video");
    WriteFile(dir / "short.mp4", "video");
    fs::create_directory(dir / "out");
    const Ran ran =
        Run({"convert", "--json", "--jobs", "1", "--out-dir", "out", "long.mp4", "short.mp4"});
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    std::vector<json> events;
    ASSERT_NO_THROW(events = Events(ran.out)) << ran.out;
    const auto progress = Of(events, "progress", "short.mp4");
    ASSERT_FALSE(progress.empty()) << ran.out;
    for (const auto& event : progress) {
        EXPECT_LE(event.at("time_seconds").get<double>(), 2.36) << event;
        EXPECT_EQ(event.at("duration"), "00:00:05.00") << event;
    }
    EXPECT_EQ(progress.front().at("time"), "00:00:00.00") << progress.front();
    EXPECT_EQ(progress.back().at("time"), "00:00:02.36");
    EXPECT_EQ(progress.back().at("percent"), 47);
}

// Names that JSON must escape, and a refusal, still give one object per line.
TEST_F(Batch, JsonEscapesNamesAndTypesARefusal) {
    InstallStandIn("printf ts > \"$out\"\n");
    const std::string odd = "quote\" back\\slash\ttab \xc3\xa9t\xc3\xa9.mp4";
    WriteFile(dir / odd, "video");
    const Ran ran = Run({"convert", "--json", odd, "out.ts"});
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    std::vector<json> events;
    ASSERT_NO_THROW(events = Events(ran.out)) << ran.out;
    ASSERT_EQ(Of(events, "finished", odd).size(), 1u) << ran.out;
    EXPECT_EQ(ran.out.find("\xc3\xa9"), std::string::npos);  // plain ASCII on the line

    const Ran refused = Run({"convert", "--json", odd, "out.mp4"});
    EXPECT_EQ(refused.status, 1);
    ASSERT_NO_THROW(events = Events(refused.out)) << refused.out;
    const auto finished = Of(events, "finished", odd);
    ASSERT_EQ(finished.size(), 1u) << refused.out;
    EXPECT_EQ(finished[0].at("outcome"), "refused");
    EXPECT_EQ(finished[0].at("message"), "The destination must end in .ts !");
}

// Each converter waits until both have started: only two at once let both finish.
TEST_F(Batch, JobsRunConversionsAtOnceWithLabelledLines) {
    InstallStandIn(
        ": > \"$out.started\"\n"
        "for i in $(seq 1 200); do [ $(ls out/*.started | wc -l) -ge 2 ] && break; sleep 0.05; "
        "done\n"
        "[ $(ls out/*.started | wc -l) -ge 2 ] || exit 3\n"
        "printf '  Duration: 00:00:04.00, start\\n' >&2\n"
        "printf 'frame=1 time=00:00:04.00 bitrate=1 speed=2x\\n' >&2\n"
        "printf ts > \"$out\"\n");
    WriteFile(dir / "one.mp4", "video");
    WriteFile(dir / "two.mp4", "video");
    fs::create_directory(dir / "out");
    const Ran ran = Run({"convert", "--jobs", "2", "--out-dir", "out", "one.mp4", "two.mp4"});
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_NE(ran.out.find("[one.mp4] Conversion OK\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("[two.mp4] 00:00:04.00 / 00:00:04.00 100%\n"), std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("2 of 2 files converted."), std::string::npos) << ran.out;
    EXPECT_TRUE(fs::exists(dir / "out/one.ts"));
    EXPECT_TRUE(fs::exists(dir / "out/two.ts"));
    EXPECT_EQ(Stray(), std::vector<std::string>{});
}

// The converter's script and log live in a directory of the run's own, open to the user
// alone, and gone afterwards, also when the conversion fails.
TEST_F(Batch, TheConvertersFilesAreInAPrivateDirectoryRemovedAfterwards) {
    InstallStandIn(
        "log=$(readlink /proc/$$/fd/2)\n"
        "echo \"$log\" > logpath.txt\n"
        "stat -c %a \"$(dirname \"$log\")\" > mode.txt\n"
        "[ -e fail ] && exit 4\n"
        "printf ts > \"$out\"\n");
    WriteFile(dir / "clip.mp4", "video");
    for (const bool fail : {false, true}) {
        if (fail) WriteFile(dir / "fail", "");
        const Ran ran = Run({"convert", "clip.mp4", "out.ts"});
        EXPECT_EQ(ran.status, fail ? 1 : 0) << ran.out << ran.err;
        const std::string log = ReadFile(dir / "logpath.txt");
        EXPECT_EQ(log.rfind(tmp.path().string() + "/vexlo-", 0), 0u) << log;
        EXPECT_EQ(ReadFile(dir / "mode.txt"), "700\n");
        EXPECT_EQ(Stray(), std::vector<std::string>{});
    }
}

// Files of the user's that bear the converter's names are neither refused nor touched:
// the command line never writes beside the source or the destination.
TEST_F(Batch, TheUsersFilesOfTheConvertersNamesAreLeftAlone) {
    InstallStandIn("printf ts > \"$out\"\n");
    WriteFile(dir / "clip.mp4", "video");
    WriteFile(dir / "log.txt", "notes");
    WriteFile(dir / "vexloCmd.bat", "@echo my own script");
    const Ran ran = Run({"convert", "clip.mp4", "out.ts"});
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_EQ(ReadFile(dir / "log.txt"), "notes");
    EXPECT_EQ(ReadFile(dir / "vexloCmd.bat"), "@echo my own script");
    EXPECT_TRUE(fs::exists(dir / "out.ts"));
}

// Ctrl-C stops every converter at once, removes each one's files and unfinished output,
// and starts no further file.
TEST_F(Batch, InterruptStopsEveryConverterAndCleansUpEachRun) {
    InstallStandIn(
        "echo $$ > \"$out.pid\"\nprintf 'partial' > \"$out\"\n"
        "printf '  Duration: 00:01:00.00, start\\n' >&2\nsleep 60\n");
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) WriteFile(dir / name, "video");
    fs::create_directory(dir / "out");
    const pid_t pid =
        Start({"convert", "--jobs", "2", "--out-dir", "out", "a.mp4", "b.mp4", "c.mp4"});
    for (int i = 0;
         i < 1000 && !(fs::exists(dir / "out/a.ts.pid") && fs::exists(dir / "out/b.ts.pid")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGINT);
    const Ran ran = Finish(pid);
    EXPECT_EQ(ran.status, 130) << ran.out << ran.err;
    for (const char* name : {"a", "b"}) {
        const std::string pidFile = std::string("out/") + name + ".ts.pid";
        ASSERT_TRUE(fs::exists(dir / pidFile)) << ran.out << ran.err;
        EXPECT_TRUE(test::ProcessGone(std::stoi(ReadFile(dir / pidFile))));
        EXPECT_FALSE(fs::exists(dir / "out" / (std::string(name) + ".ts")));
    }
    EXPECT_FALSE(fs::exists(dir / "out/c.ts.pid"));
    EXPECT_NE(ran.err.find("Interrupted"), std::string::npos) << ran.err;
    EXPECT_EQ(Stray(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vexlo
