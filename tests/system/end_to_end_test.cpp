// A real conversion with Debian's ffmpeg: a clip made from lavfi sources, converted
// through the written script and followed by the monitor, the result probed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "core/common/messages.h"
#include "support/native_run.h"

namespace vexlo {
namespace {

std::string Capture(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    ::pclose(pipe);
    return out;
}

// The test's own temporary names hold no quote, so single quotes carry them safely.
std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

void MakeClip(const std::filesystem::path& clip, int seconds) {
    const std::string d = std::to_string(seconds);
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=" + d +
        " -f lavfi -i sine=frequency=440:duration=" + d + " -c:v mpeg4 -c:a aac " + Quoted(clip);
    ASSERT_EQ(std::system(command.c_str()), 0);
}

std::string Probe(const std::filesystem::path& file) {
    return Capture(
        "ffprobe -v error -show_entries format=format_name,bit_rate:stream=codec_name "
        "-of default=noprint_wrappers=1 " +
        Quoted(file));
}

TEST(EndToEnd, ARealConversionIsFollowedToConversionOk) {
    test::TempDir dir;
    const std::string name = "holiday clip \xC3\xA9t\xC3\xA9";
    MakeClip(dir / (name + ".mp4"), 20);
    test::NativeRun run(dir.wide());  // no ffmpeg there: the one on the PATH
    run.Convert(dir.Wide(name + ".mp4"), L"holiday.ts", 1);

    ASSERT_TRUE(run.dlg.LastOutcome());
    EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Converted)
        << test::Narrow(run.window.PaneText());
    // The bare name went beside the source, which the pane says in full with its size.
    EXPECT_EQ(run.window.PaneText(),
              L"Conversion OK\r\nSaved as " + dir.Wide("holiday.ts") + L" (" +
                  messages::SizeText(std::filesystem::file_size(dir / "holiday.ts")) + L")\r\n");
    const std::wstring status = run.window.GetItemText(IDC_STATUS);
    EXPECT_EQ(status.substr(0, 8), L"00:00:20") << test::Narrow(status);
    EXPECT_EQ(status.substr(11), L" / 00:00:20.00") << test::Narrow(status);
    EXPECT_EQ(run.window.ShownProgress().durationSeconds, 20.0);
    EXPECT_GE(run.window.ShownProgress().timeSeconds.value_or(0), 20.0);
    EXPECT_EQ(run.window.ShownProgress().Steps(), kProgressSteps);
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));

    // The destination without a directory went next to the source.
    const std::string probe = Probe(dir / "holiday.ts");
    EXPECT_NE(probe.find("format_name=mpegts"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=mp2"), std::string::npos) << probe;
    const auto at = probe.find("bit_rate=");
    ASSERT_NE(at, std::string::npos);
    const long bitRate = std::stol(probe.substr(at + 9));
    EXPECT_GT(bitRate, 3'600'000) << probe;  // the 4000 kbit/s mux rate
    EXPECT_LT(bitRate, 4'400'000) << probe;
}

}  // namespace
}  // namespace vexlo

namespace vexlo {
namespace {

// Names that ffmpeg would read as a protocol (some with options before the colon) or as
// a sequence pattern reach it as exactly the chosen files, through its file protocol.
TEST(EndToEnd, NamesFfmpegReadsAsProtocolsOrPatternsNameExactlyTheChosenFiles) {
    test::TempDir dir;
    MakeClip(dir / "subfile,,start,0,end,1,,:x.avi", 2);
    MakeClip(dir / "concat:a.avi|b.avi", 2);
    const struct {
        const char* source;
        const char* destination;
    } cases[] = {{"subfile,,start,0,end,1,,:x.avi", "a%03d.ts"},
                 {"concat:a.avi|b.avi", "concat:c.ts|d.ts"},
                 {"subfile,,start,0,end,1,,:x.avi", "%d.ts"}};
    for (const auto& c : cases) {
        test::NativeRun run(dir.wide());
        run.Convert(dir.Wide(c.source), dir.Wide(c.destination));
        ASSERT_TRUE(run.dlg.LastOutcome());
        EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Converted)
            << c.source << test::Narrow(run.window.PaneText());
        const std::string probe = Probe(dir / c.destination);
        EXPECT_NE(probe.find("format_name=mpegts"), std::string::npos) << c.destination << probe;
        EXPECT_NE(probe.find("codec_name=mp2"), std::string::npos) << c.destination << probe;
    }
    // Nothing else was written: a pattern was not expanded into numbered files.
    for (const char* other : {"a001.ts", "a000.ts", "1.ts", "0.ts", "c.ts"}) {
        EXPECT_FALSE(std::filesystem::exists(dir / other)) << other;
    }
}

// A source that ffmpeg's image reader would expand into other files is refused.
TEST(EndToEnd, ASourceWithASequencePatternIsRefused) {
    test::TempDir dir;
    const std::string png =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=1:duration=1 "
        "-frames:v 1 ";
    ASSERT_EQ(std::system((png + Quoted(dir / "x%d.png")).c_str()), 0);
    ASSERT_EQ(std::system((png + Quoted(dir / "x1.png")).c_str()), 0);
    test::NativeRun run(dir.wide());
    run.Convert(dir.Wide("x%d.png"), dir.Wide("out.ts"));
    ASSERT_TRUE(run.dlg.LastOutcome());
    EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Refused);
    EXPECT_EQ(run.window.PaneText(), messages::SequencePattern(dir.Wide("x%d.png")) + L"\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.ts"));
}

// A truncated source: ffmpeg converts what there is and ends with status 0; the run says
// how much of the duration was converted.
TEST(EndToEnd, ATruncatedSourceIsSaidBesideConversionOk) {
    test::TempDir dir;
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=20 -c:v mpeg4 "
        "-movflags +faststart " +
        Quoted(dir / "long.mp4");
    ASSERT_EQ(std::system(make.c_str()), 0);
    // The header still says 20 s; a fifth of the data is left.
    const auto size = std::filesystem::file_size(dir / "long.mp4");
    std::filesystem::resize_file(dir / "long.mp4", size / 5);
    test::NativeRun run(dir.wide());
    run.Convert(dir.Wide("long.mp4"), dir.Wide("out.ts"));
    ASSERT_TRUE(run.dlg.LastOutcome());
    const RunOutcome& outcome = *run.dlg.LastOutcome();
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::Converted) << test::Narrow(run.window.PaneText());
    EXPECT_EQ(outcome.message.rfind(L"Conversion OK (but only ", 0), 0u)
        << test::Narrow(outcome.message);
    EXPECT_NE(outcome.message.find(L" of 00:00:20."), std::wstring::npos)
        << test::Narrow(outcome.message);
}

}  // namespace
}  // namespace vexlo
