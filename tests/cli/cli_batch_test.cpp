// Batches of the command line: conversions at once (--jobs), JSON events (--json), and the
// private directory that keeps the converter's own files out of the user's folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "cli/cli_support.h"
#include "support/process_gone.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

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

    // `vexlo convert --json --jobs JOBS --out-dir out SOURCES...`, with `out` made first.
    Ran RunJson(const std::string& jobs, const std::vector<std::string>& sources) {
        fs::create_directory(dir / "out");
        std::vector<std::string> args{"convert", "--json", "--jobs", jobs, "--out-dir", "out"};
        args.insert(args.end(), sources.begin(), sources.end());
        return Run(args);
    }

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
    // $out is the file the stand-in writes (the hidden partial file beside the
    // destination), $dest the destination it stands for, which marker files are named after.
    void InstallStandIn(const std::string& body) {
        WriteFile(dir / "ffmpeg",
                  "#!/bin/sh\nfor a; do out=${a#file:}; done\n"
                  "dest=${out%.vexlo-part}; dest=${dest%/*}/${dest##*/.}\n" +
                      body,
                  true);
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

// A raw stream has no duration ("Duration: N/A, bitrate: N/A"): the events give null for
// it, never a piece of ffmpeg's line, and the file still converts.
TEST_F(Batch, ASourceWithoutADurationGivesNullNotPartOfFfmpegsLine) {
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=2 -c:v mpeg4 "
        "-f m4v '" +
        (dir / "raw.m4v").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Ran ran = RunJson("1", {"raw.m4v"});
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    std::vector<json> events;
    ASSERT_NO_THROW(events = Events(ran.out)) << ran.out;
    const auto progress = Of(events, "progress", "raw.m4v");
    ASSERT_FALSE(progress.empty()) << ran.out;
    for (const json& e : progress) {
        EXPECT_TRUE(e.at("duration").is_null()) << e;
        EXPECT_TRUE(e.at("duration_seconds").is_null()) << e;
    }
    EXPECT_TRUE(IsTransportStream("out/raw.ts"));
}

// Real ffmpeg on lavfi clips, two at once, one source broken: every line parses, each file
// has its start, its progress up to its duration and its typed end.
TEST_F(Batch, JsonEventsParseAndTellEachFilesProgressAndOutcome) {
    MakeClip("a.mp4");
    WriteFile(dir / "broken.mp4", "this is not a video");
    MakeClip("c.mp4");
    const Ran ran = RunJson("2", {"a.mp4", "broken.mp4", "c.mp4"});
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
    EXPECT_EQ(broken[0].at("reason"), "broken.mp4: Invalid data found when processing input");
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
        "echo $PPID > \"$dest.shell\"\nprintf '  Duration: 00:01:00.00, start\\n' >&2\n"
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
    const Ran ran = RunJson("1", {"long.mp4", "short.mp4"});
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

// A file that fails, then one that converts, through one converter: nothing of the
// failure (its time, its duration, ffmpeg's messages) shows in the second file's events.
TEST_F(Batch, AFailureLeavesNothingInTheNextFilesEvents) {
    InstallStandIn(
        "case \"$*\" in *bad*) printf '  Duration: 00:00:30.00, start\\n' >&2\n"
        "printf 'frame=1 time=00:00:12.00 speed=3x\\nInvalid data found\\n' >&2; exit 1 ;; esac\n"
        "printf '  Duration: 00:00:04.00, start\\n' >&2\n"
        "printf ts > \"$out\"\n");
    WriteFile(dir / "bad.mp4", "video");
    WriteFile(dir / "good.mp4", "video");
    const Ran ran = RunJson("1", {"bad.mp4", "good.mp4"});
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    std::vector<json> events;
    ASSERT_NO_THROW(events = Events(ran.out)) << ran.out;
    const auto progress = Of(events, "progress", "good.mp4");
    ASSERT_EQ(progress.size(), 1u) << ran.out;
    EXPECT_EQ(progress[0].at("time"), "00:00:00.00");
    EXPECT_EQ(progress[0].at("duration"), "00:00:04.00");
    EXPECT_TRUE(progress[0].at("speed").is_null());
    const auto good = Of(events, "finished", "good.mp4");
    ASSERT_EQ(good.size(), 1u);
    EXPECT_EQ(good[0].at("outcome"), "converted");
    EXPECT_FALSE(good[0].contains("converter_messages"));
    const auto bad = Of(events, "finished", "bad.mp4");
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0].at("outcome"), "failed");
    // The failure clears the dialog's figures without a progress line of its own: the
    // failed file's events are its ffmpeg's reports, the last one last.
    const auto badProgress = Of(events, "progress", "bad.mp4");
    ASSERT_EQ(badProgress.size(), 2u) << ran.out;
    EXPECT_EQ(badProgress[0].at("time"), "00:00:00.00");
    EXPECT_EQ(badProgress[1].at("time"), "00:00:12.00");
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

    // A name that is not UTF-8 still gives valid JSON, every event of it.
    const std::string notUtf8 = "clip\xff\xfe.mp4";
    WriteFile(dir / notUtf8, "video");
    const Ran invalid = Run({"convert", "--json", notUtf8, "bytes.ts"});
    EXPECT_EQ(invalid.status, 0) << invalid.out << invalid.err;
    ASSERT_NO_THROW(events = Events(invalid.out)) << invalid.out;
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const json& e) {
                                return e.at("event") == "finished" &&
                                       e.at("outcome") == "converted";
                            }),
              1)
        << invalid.out;
}

// A stand-in that quotes its input in its log as ffmpeg does, and fails on a source that
// holds "bad".
constexpr const char* kQuotingStandIn =
    "prev=; for a; do [ \"$prev\" = -i ] && in=${a#file:}; prev=$a; done\n"
    "printf \"Input #0, from '%s':\\n\" \"$in\" >&2\n"
    "grep -q bad \"$in\" && { echo 'Invalid data found' >&2; exit 1; }\n"
    "printf ts > \"$out\"\n";

// Names with escape sequences (a new title, a cleared screen, colours, the 8-bit CSI) reach
// neither a terminal nor a log raw, one file at a time or several, from the program's own
// lines or from ffmpeg's messages quoting them.
TEST_F(Batch, EscapeSequencesInNamesNeverReachTheOutputRaw) {
    InstallStandIn(kQuotingStandIn);
    const std::string title = "t\x1b]0;pwned\x07\x1b[2J\x1b[31m.mp4";
    const std::string csi =
        "c\xc2\x9b"
        "31m.mp4";
    WriteFile(dir / title, "bad");
    WriteFile(dir / csi, "video");
    fs::create_directory(dir / "out");
    for (const auto& args :
         {std::vector<std::string>{"convert", "--verbose", title, "one.ts"},
          std::vector<std::string>{"convert", "--jobs", "2", "--out-dir", "out", title, csi}}) {
        const Ran ran = Run(args);
        EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
        for (const std::string& text : {ran.out, ran.err}) {
            for (const std::string raw : {"\x1b", "\x07", "\xc2\x9b"}) {
                EXPECT_EQ(text.find(raw), std::string::npos) << text;
            }
        }
        EXPECT_NE((ran.out + ran.err).find(R"("t\x1b]0;pwned\a\x1b[2J\x1b[31m.mp4")"),
                  std::string::npos)
            << ran.out << ran.err;
    }
}

// A name with line breaks cannot forge a line: every line printed for a file carries that
// file's label, and no line is another file's "Conversion OK".
TEST_F(Batch, EveryLineBelongsToOneFileWhateverItsName) {
    InstallStandIn(kQuotingStandIn);
    const std::string evil = "x\n[evil.mp4] Conversion OK\ry.mp4";
    WriteFile(dir / evil, "bad");
    WriteFile(dir / "fine.mp4", "video");
    fs::create_directory(dir / "out");
    const Ran ran = Run({"convert", "--jobs", "2", "--out-dir", "out", evil, "fine.mp4"});
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    const std::string evilLabel = R"(["x\n[evil.mp4] Conversion OK\ry.mp4"] )";
    auto lines = [](const std::string& text) {
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) all.push_back(line);
        return all;
    };
    for (const std::string& line : lines(ran.err)) {
        EXPECT_TRUE(line.rfind(evilLabel, 0) == 0 || line.rfind("[fine.mp4] ", 0) == 0) << line;
    }
    bool summary = false;
    for (const std::string& line : lines(ran.out)) {
        EXPECT_NE(line, "[evil.mp4] Conversion OK");
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        summary = summary || line.empty();
        if (!summary) {
            EXPECT_TRUE(line.rfind(evilLabel, 0) == 0 || line.rfind("[fine.mp4] ", 0) == 0) << line;
        }
    }
    EXPECT_NE(ran.out.find("\nNot converted: \"x\\n[evil.mp4] Conversion OK\\ry.mp4\" ("),
              std::string::npos)
        << ran.out;
}

// Names that are not UTF-8 cannot be told apart in JSON's text: each event also carries the
// name's bytes, so that each outcome is known to belong to its own file.
TEST_F(Batch, JsonTellsApartNamesThatAreNotUtf8) {
    InstallStandIn(kQuotingStandIn);
    WriteFile(dir / "a\xff\xfe.mp4", "bad");
    WriteFile(dir / "a\xfe\xff.mp4", "video");
    const Ran ran = RunJson("1", {"a\xff\xfe.mp4", "a\xfe\xff.mp4"});
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    std::vector<json> events;
    ASSERT_NO_THROW(events = Events(ran.out)) << ran.out;
    const auto finished = Of(events, "finished", "");
    ASSERT_EQ(finished.size(), 2u) << ran.out;
    std::map<std::string, std::string> outcomes;
    for (const auto& event : finished) {
        EXPECT_EQ(event.at("source"), "a\xef\xbf\xbd\xef\xbf\xbd.mp4");
        outcomes[event.at("source_bytes").get<std::string>()] = event.at("outcome");
    }
    EXPECT_EQ(outcomes["61fffe2e6d7034"], "failed") << ran.out;
    EXPECT_EQ(outcomes["61feff2e6d7034"], "converted") << ran.out;
    for (const auto& event : events) {
        if (event.contains("source")) {
            EXPECT_TRUE(event.contains("source_bytes")) << event;
        }
    }
    // A name that is UTF-8 needs no second field.
    const Ran plain = Run({"convert", "--json", "a\xfe\xff.mp4", "out/plain.ts"});
    ASSERT_NO_THROW(events = Events(plain.out)) << plain.out;
    EXPECT_FALSE(Of(events, "started", "")[0].contains("destination_bytes")) << plain.out;
}

// Each converter waits until both have started: only two at once let both finish.
TEST_F(Batch, JobsRunConversionsAtOnceWithLabelledLines) {
    InstallStandIn(
        ": > \"$dest.started\"\n"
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
        const Ran ran = Run({"convert", "clip.mp4", "-o", "out.ts"});
        EXPECT_EQ(ran.status, fail ? 1 : 0) << ran.out << ran.err;
        const std::string log = ReadFile(dir / "logpath.txt");
        EXPECT_EQ(log.rfind(tmp.path().string() + "/vexlo-", 0), 0u) << log;
        EXPECT_EQ(ReadFile(dir / "mode.txt"), "700\n");
        EXPECT_EQ(Stray(), std::vector<std::string>{});
    }
}

// A TMPDIR in which another user may rename (a folder of theirs, or one that others may
// write without the sticky bit) could have the private directory renamed and one of theirs
// put in its place, with a link for the log: it is refused with a message, nothing runs.
TEST_F(Batch, ATemporaryDirectoryOthersMayRenameInIsRefused) {
    InstallStandIn("printf ts > \"$out\"\n: > ran\n");
    WriteFile(dir / "clip.mp4", "video");
    struct Folder {
        mode_t mode;
        uid_t owner;
        bool refused;
    };
    for (const Folder folder : {Folder{0777, 0, true}, Folder{0770, 0, true},
                                Folder{0700, 65534, true}, Folder{01777, 0, false}}) {
        if (folder.owner != 0 && ::geteuid() != 0) continue;  // only root can give it away
        ASSERT_EQ(::chmod(tmp.path().c_str(), folder.mode), 0);
        ASSERT_EQ(::chown(tmp.path().c_str(), folder.owner == 0 ? ::geteuid() : folder.owner,
                          static_cast<gid_t>(-1)),
                  0);
        fs::remove(dir / "ran");
        fs::remove(dir / "out.ts");
        const Ran ran = Run({"convert", "clip.mp4", "out.ts"});
        if (folder.refused) {
            EXPECT_NE(ran.status, 0) << std::oct << folder.mode << ran.err;
            EXPECT_NE(ran.err.find(tmp.path().string()), std::string::npos) << ran.err;
            EXPECT_FALSE(fs::exists(dir / "ran"));
            EXPECT_FALSE(fs::exists(dir / "out.ts"));
        } else {
            EXPECT_EQ(ran.status, 0) << ran.err;
        }
        EXPECT_TRUE(fs::is_empty(tmp.path()));
    }
    ASSERT_EQ(::chown(tmp.path().c_str(), ::geteuid(), static_cast<gid_t>(-1)), 0);
    // A link of another user's on the way, even to a folder of the user's own: its owner may
    // have it lead to a folder of theirs at any moment.
    if (::geteuid() != 0) return;  // only root can give a link away
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0700), 0);
    const fs::path link = dir / "tmplink";
    fs::create_directory_symlink(tmp.path(), link);
    ASSERT_EQ(::lchown(link.c_str(), test::kAnotherUser, static_cast<gid_t>(-1)), 0);
    fs::remove(dir / "ran");
    fs::remove(dir / "out.ts");
    const Ran ran = test::Finish(
        test::Start({"convert", "clip.mp4", "out.ts"}, io, dir.path(), nullptr, link.c_str()), io);
    EXPECT_NE(ran.status, 0) << ran.err;
    EXPECT_NE(ran.err.find(link.string()), std::string::npos) << ran.err;
    EXPECT_FALSE(fs::exists(dir / "ran"));
    EXPECT_FALSE(fs::exists(dir / "out.ts"));
    EXPECT_TRUE(fs::is_empty(tmp.path()));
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
        "echo $$ > \"$dest.pid\"\nprintf 'partial' > \"$out\"\n"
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
    // The summary names every file not converted: the two stopped and the one never started.
    EXPECT_NE(ran.out.find("0 of 3 files converted."), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("Not converted: a.mp4 (Conversion stopped !"), std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("Not converted: b.mp4 (Conversion stopped !"), std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("Not started: c.mp4"), std::string::npos) << ran.out;
}

// A failed file's report holds its own converter's last lines, never those of the file the
// same worker converted before it.
TEST_F(Batch, AFailedFilesMessagesAreItsOwn) {
    InstallStandIn(
        "case \"$*\" in *first.mp4*) echo 'message of the first file' >&2; printf ts > \"$out\";;\n"
        "*) echo 'message of the second file' >&2; exit 1;; esac\n");
    WriteFile(dir / "first.mp4", "video");
    WriteFile(dir / "second.mp4", "video");
    const Ran ran = RunJson("1", {"first.mp4", "second.mp4"});
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    std::vector<json> events;
    ASSERT_NO_THROW(events = Events(ran.out)) << ran.out;
    const auto failed = Of(events, "finished", "second.mp4");
    ASSERT_EQ(failed.size(), 1u) << ran.out;
    const std::string messages = failed[0].value("converter_messages", "");
    EXPECT_NE(messages.find("message of the second file"), std::string::npos) << ran.out;
    EXPECT_EQ(messages.find("message of the first file"), std::string::npos) << ran.out;
}

// After Ctrl-C no further file is taken: a converter started and stopped at once for each
// remaining file would be work and noise for nothing.
TEST_F(Batch, AfterAnInterruptNoFurtherFileIsStarted) {
    InstallStandIn(
        "echo $$ > \"$dest.pid\"\nprintf '  Duration: 00:01:00.00, start\\n' >&2\nsleep 60\n");
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) WriteFile(dir / name, "video");
    fs::create_directory(dir / "out");
    const pid_t pid = Start({"convert", "--json", "--jobs", "2", "--out-dir", "out", "a.mp4",
                             "b.mp4", "c.mp4", "d.mp4"});
    for (int i = 0;
         i < 1000 && !(fs::exists(dir / "out/a.ts.pid") && fs::exists(dir / "out/b.ts.pid")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGINT);
    const Ran ran = Finish(pid);
    EXPECT_EQ(ran.status, 130) << ran.out << ran.err;
    std::vector<json> events;
    ASSERT_NO_THROW(events = Events(ran.out)) << ran.out;
    for (const char* name : {"c.mp4", "d.mp4"}) {
        EXPECT_TRUE(Of(events, "started", name).empty()) << ran.out;
        EXPECT_EQ(Of(events, "not-started", name).size(), 1u) << ran.out;
    }
}

// --skip-existing goes on with a batch: a source whose destination is there already is
// skipped and said so, an empty destination (no conversion ever wrote it) is converted, and
// the others are converted as usual; the skipped files are neither failures nor converted.
TEST_F(Batch, SkipExistingConvertsOnlyTheFilesNotYetThere) {
    InstallStandIn("printf ts > \"$out\"\n");
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) WriteFile(dir / name, "video");
    fs::create_directory(dir / "out");
    WriteFile(dir / "out/a.ts", "the earlier run's output");
    WriteFile(dir / "out/c.ts", "");
    Ran ran = Run({"convert", "--skip-existing", "--jobs", "1", "--out-dir", "out", "a.mp4",
                   "b.mp4", "c.mp4"});
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_EQ(ReadFile(dir / "out/a.ts"), "the earlier run's output");
    EXPECT_EQ(ReadFile(dir / "out/b.ts"), "ts");
    EXPECT_EQ(ReadFile(dir / "out/c.ts"), "ts");
    EXPECT_NE(ran.out.find("Skipped: a.mp4 (out/a.ts exists)"), std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.find("Skipped: b.mp4"), std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.find("Skipped: c.mp4"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("2 of 2 files converted, 1 skipped."), std::string::npos) << ran.out;

    // Again with --json: one "skipped" event for each, and nothing else for them.
    fs::remove(dir / "out/c.ts");
    ran = Run(
        {"convert", "--skip-existing", "--json", "--out-dir", "out", "a.mp4", "b.mp4", "c.mp4"});
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    std::vector<json> events;
    ASSERT_NO_THROW(events = Events(ran.out)) << ran.out;
    for (const char* name : {"a.mp4", "b.mp4"}) {
        const auto skipped = Of(events, "skipped", name);
        ASSERT_EQ(skipped.size(), 1u) << ran.out;
        EXPECT_EQ(skipped[0].value("destination", ""), "out/" + std::string(name, 1) + ".ts");
        EXPECT_TRUE(Of(events, "started", name).empty()) << ran.out;
    }
    EXPECT_EQ(Of(events, "finished", "c.mp4").size(), 1u) << ran.out;
    EXPECT_EQ(ReadFile(dir / "out/c.ts"), "ts");
}

}  // namespace
}  // namespace vexlo
