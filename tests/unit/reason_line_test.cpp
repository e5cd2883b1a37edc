// Why a file failed, taken from ffmpeg's last lines: the line in which ffmpeg itself names
// the fault before its decoders' warnings, words in the file's own name counting for
// nothing, and the files named as the user named them, without the "file:" the script put
// before each name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/queue/jobs.h"
#include "support/named_case.h"

namespace vexlo {
namespace {

// One row of the table: what ffmpeg was given and printed, and the exact line ReasonLine must
// return for it.
struct ReasonCase {
    const char* name;
    // The names ffmpeg was given: the source, then the output.
    std::vector<std::wstring> names;
    // The end of ffmpeg's output as read: lines end in "\n", and progress lines may be joined by
    // "\r", as in the row past the closing line, where "frame=9 …\rframe=10 …" comes before the
    // fault.
    std::wstring tail;
    // Expected result with no trailing newline. When no line names a fault it is the status text
    // built from exit, e.g. "ffmpeg ended with status 1 !".
    std::wstring reason;
    // Defaults to a normal exit with status 1, so most rows leave it out; only the signal row sets
    // Signalled with 9, and expects "ffmpeg was stopped by signal 9 !" instead of any line of the
    // tail.
    ConverterExit exit{ConverterExit::Kind::Exited, 1};
};
VEXLO_PRINT_CASE_AS_NAME(ReasonCase)

class Reason : public ::testing::TestWithParam<ReasonCase> {};

// Builds a failed outcome from the row and checks only what ReasonLine makes of its tail, names
// and exit.
TEST_P(Reason, IsFfmpegsLineThatNamesTheFault) {
    const ReasonCase& c = GetParam();
    // The exit goes in through Failed because the fallback text, used when no line names a fault,
    // is taken from it.
    RunOutcome failed = RunOutcome::Failed(c.exit);
    failed.converterTail = c.tail;
    // With these names, "file:" is dropped only where a given name follows it. "file:/v/b.mp4: …"
    // becomes "/v/b.mp4: …", while "(see file:/v/x)" keeps its prefix, since /v/x is not a given
    // name. With no names the line stays as ffmpeg wrote it.
    failed.converterNames = c.names;
    EXPECT_EQ(ReasonLine(failed), c.reason);
}

// Source then output, in the order ReasonCase::names expects. Neither name holds "file:" or a word
// like "Error", so these rows test only the lines themselves.
const std::vector<std::wstring> kPlain{L"/v/b.mp4", L"/e/b.ts"};

// Each row checks one rule. ffmpeg's own fault line wins over the "[h264 @ …]" decoder warnings
// after it. The demuxer's "moov atom not found" gives way to the line naming the file. A
// component's line is kept only when no line of ffmpeg's names a fault. "Error report" in a file
// name is not a fault. Statistics after the fault, and "Conversion failed!", are passed over. An
// escape character in the text comes back as the four characters "\x1b".
INSTANTIATE_TEST_SUITE_P(
    FfmpegsLines, Reason,
    ::testing::Values(
        ReasonCase{"TheProtocolBeforeTheSourceGoes", kPlain,
                   L"file:/v/b.mp4: Invalid data found when processing input\n",
                   L"/v/b.mp4: Invalid data found when processing input"},
        ReasonCase{"TheProtocolBeforeTheOutputGoesWithinALine", kPlain,
                   L"Error writing trailer of file:/e/b.ts: No space left on device\n",
                   L"Error writing trailer of /e/b.ts: No space left on device"},
        ReasonCase{"FileColonWithinTheSourcesNameStays",
                   {L"/v/my file:x.mp4", L"/v/my file:x.ts"},
                   L"file:/v/my file:x.mp4: No such file or directory\n",
                   L"/v/my file:x.mp4: No such file or directory"},
        ReasonCase{"FileColonWithinAFoldersNameStays",
                   {L"/v/a file:/b.mp4", L"/v/a file:/b.ts"},
                   L"file:/v/a file:/b.ts: Permission denied\n",
                   L"/v/a file:/b.ts: Permission denied"},
        ReasonCase{"FileColonBeforeAnotherNameStays", kPlain,
                   L"file:/v/b.mp4: Invalid data found when processing input (see file:/v/x)\n",
                   L"/v/b.mp4: Invalid data found when processing input (see file:/v/x)"},
        // Without the names nothing can be told from a name: the line stays as ffmpeg wrote it.
        ReasonCase{"WithoutTheNamesTheLineStays",
                   {},
                   L"file:/v/b.mp4: Invalid data\n",
                   L"file:/v/b.mp4: Invalid data"},
        ReasonCase{"WordsInTheFilesNamesNameNoFault",
                   {L"/v/Error report.mp4", L"/e/Error report.ts"},
                   L"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'file:/v/Error report.mp4':\n"
                   L"  Duration: 00:00:02.00, start: 0.000000, bitrate: 1205 kb/s\n"
                   L"Output #0, mpegts, to 'file:/e/Error report.ts':\n"
                   L"Too many packets buffered for output stream 0:1.\nConversion failed!\n",
                   L"Too many packets buffered for output stream 0:1."},
        ReasonCase{"FfmpegsOwnFaultBeforeTheDecodersWarnings", kPlain,
                   L"av_interleaved_write_frame(): No space left on device\n"
                   L"[h264 @ 0x55d0c8] error while decoding MB 12 3, bytestream -7\n"
                   L"[h264 @ 0x55d0c8] concealing 812 DC, 812 AC, 812 MV errors in P frame\n"
                   L"Error while decoding stream #0:0: Invalid data found when processing input\n",
                   L"av_interleaved_write_frame(): No space left on device"},
        ReasonCase{"FfmpegsOwnContextIsItsOwnWord", kPlain,
                   L"[out#0/mpegts @ 0x55d0] Error writing trailer: No space left on device\n"
                   L"[h264 @ 0x55e1] error while decoding MB 1 2, bytestream -5\n",
                   L"[out#0/mpegts @ 0x55d0] Error writing trailer: No space left on device"},
        ReasonCase{"ADemuxersFaultWhereFfmpegSaysWhyToo", kPlain,
                   L"[mov,mp4,m4a,3gp,3g2,mj2 @ 0x5581] moov atom not found\n"
                   L"file:/v/b.mp4: Invalid data found when processing input\n",
                   L"/v/b.mp4: Invalid data found when processing input"},
        ReasonCase{"AComponentsFaultWhereFfmpegNamesNone", kPlain,
                   L"[libx264 @ 0x55a0] malloc of size 4096 failed\n"
                   L"video:0kB audio:0kB subtitle:0kB other streams:0kB\n",
                   L"[libx264 @ 0x55a0] malloc of size 4096 failed"},
        // Past ffmpeg's closing "Conversion failed!" and its progress.
        ReasonCase{"PastTheClosingLineAndTheProgress",
                   {L"/v/in.mp4", L"/v/out.ts"},
                   L"frame=9 size=512kB time=00:00:01.00\rframe=10 size=512kB time=00:00:01.20\n"
                   L"Error writing trailer of file:/v/out.ts: No space left on device\n"
                   L"size=512kB time=00:00:01.20 bitrate=1\nConversion failed!\n",
                   L"Error writing trailer of /v/out.ts: No space left on device"},
        ReasonCase{"AnEncodersStatisticsAfterTheFaultSayNothingOfIt", kPlain,
                   L"frame=69 size=65kB time=00:00:00.77\rav_interleaved_write_frame(): No space "
                   L"left on device\nvideo:78kB audio:141kB\n[libx264 @ 0x55b0] frame I:1 Avg QP: "
                   L"7.27\n[libx264 @ 0x55b0] kb/s:508.38\n",
                   L"av_interleaved_write_frame(): No space left on device"},
        ReasonCase{"ControlCharactersInANameAreShownSafely",
                   {},
                   L"frame=1\n/v/b\x1b[2J: Invalid data\n\n",
                   L"/v/b\\x1b[2J: Invalid data"},
        // Lines that name no fault at all leave the status to say it.
        ReasonCase{"LinesThatNameNoFaultLeaveItToTheStatus", kPlain,
                   L"ffmpeg version 5.1\n  configuration: --enable-gpl\n"
                   L"  Duration: 00:00:02.00, start: 0.000000\n"
                   L"frame=2 time=00:00:02.00 bitrate=1\n",
                   L"ffmpeg ended with status 1 !"},
        // Stopped by a signal, ffmpeg's last line is whatever it was doing then.
        ReasonCase{"ASignalLeavesItToTheMessage",
                   kPlain,
                   L"frame=90 fps=26 q=12.0 size=512kB time=00:00:03.00\n",
                   L"ffmpeg was stopped by signal 9 !",
                   {ConverterExit::Kind::Signalled, 9}}));

}  // namespace
}  // namespace vexlo
