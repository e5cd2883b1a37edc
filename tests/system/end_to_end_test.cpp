// A real conversion with Debian's ffmpeg: a clip made from lavfi sources, converted
// through the written script and followed by the monitor, the result probed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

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
    EXPECT_EQ(run.window.PaneText(), L"Conversion OK\r\n");
    const std::wstring status = run.window.GetItemText(IDC_STATUS);
    EXPECT_EQ(status.substr(0, 8), L"00:00:20") << test::Narrow(status);
    EXPECT_EQ(status.substr(11), L" / 00:00:20.00") << test::Narrow(status);
    EXPECT_EQ(run.window.ProgressLower(), 0);
    EXPECT_EQ(run.window.ProgressUpper(), 20);
    EXPECT_EQ(run.window.ProgressPos(), 20);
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
