#include "core/monitor/log_reader.h"

#include <gtest/gtest.h>

#include "support/fakes.h"
#include "support/named_case.h"

namespace vexlo {
namespace {

// One step: bytes the converter appends, then what one read gives back.
struct Step {
    std::string append;
    bool got;
    std::wstring line;
    bool ended = true;
};

struct ReaderCase {
    const char* name;
    std::vector<Step> steps;
};
VEXLO_PRINT_CASE_AS_NAME(ReaderCase)

class ReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderCases, ReadsWhatTheConverterAppended) {
    test::MemoryFiles files;
    files.Append(L"log.txt", "");
    LogReader reader(files);
    ASSERT_TRUE(reader.Open(L"log.txt"));
    int i = 0;
    for (const auto& step : GetParam().steps) {
        files.Append(L"log.txt", step.append);
        std::wstring line = L"stale";
        EXPECT_EQ(static_cast<bool>(reader.ReadString(line)), step.got) << "step " << i;
        EXPECT_EQ(line, step.line) << "step " << i;
        if (step.got) {
            EXPECT_EQ(reader.LastLineEnded(), step.ended) << "step " << i;
        }
        ++i;
    }
}

const std::wstring k300(300, L'x');

INSTANTIATE_TEST_SUITE_P(
    TextMode, ReaderCases,
    ::testing::Values(
        ReaderCase{"CrLfLines",
                   {{"abc\r\ndef\r\n", true, L"abc"}, {"", true, L"def"}, {"", false, L""}}},
        ReaderCase{"OnlyCrLf", {{"\r\n", true, L""}, {"", false, L""}}},
        // A last CR waits: the LF that may follow it makes one line end with it.
        ReaderCase{
            "PiecesEndingInCr",
            {{"a\rb\r", true, L"a\rb", false}, {"", false, L""}, {"c", true, L"\rc", false}}},
        ReaderCase{"CutInTheMiddleOfAWord",
                   {{"  Dura", true, L"  Dura", false},
                    {"tion: 00:00:20.00\r\n", true, L"tion: 00:00:20.00"}}},
        ReaderCase{"LineAfterNothing", {{"", false, L""}, {"x\n", true, L"x"}}},
        ReaderCase{"CrThenLaterLf", {{"a\r", true, L"a", false}, {"\n", true, L""}}},
        ReaderCase{"LongLineWithoutLf", {{std::string(300, 'x'), true, k300, false}}},
        ReaderCase{"CrLfAcrossTheBuffer",
                   {{std::string(65535, 'y') + "\r\nz\n", true, std::wstring(65535, L'y'), false},
                    {"", true, L""},
                    {"", true, L"z"}}},
        // A line longer than one piece comes in pieces; memory stays bounded.
        ReaderCase{"AVeryLongLineComesInPieces",
                   {{std::string(3 * LogReader::kMaxPiece, 'q'), true,
                     std::wstring(LogReader::kMaxPiece, L'q'), false},
                    {"", true, std::wstring(LogReader::kMaxPiece, L'q'), false},
                    {"", true, std::wstring(LogReader::kMaxPiece, L'q'), false},
                    {"", false, L""}}},
        ReaderCase{"Utf8", {{"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\n", true, L"\u00E9t\u00E9 \u20AC"}}},
        ReaderCase{"InvalidByteKeepsItsValue", {{"caf\xE9\n", true, L"caf\u00E9"}}},
        ReaderCase{"CutSequenceWaitsForItsRest",
                   {{"\xC3", false, L""}, {"\xA9\n", true, L"\u00E9"}}},
        ReaderCase{"CutAfterText",
                   {{"ab\xE2\x82", true, L"ab", false}, {"\xAC\n", true, L"\u20AC"}}}),
    [](const auto& p) { return std::string(p.param.name); });

// After the converter's end, what was held back shows: a lone lead byte is a character
// of its own, as any invalid byte is, and a last CR stays in its line.
TEST(LogReader, TheRestHeldBackShowsOnceTheWriterHasEnded) {
    for (const auto& [bytes, shown] : std::vector<std::pair<std::string, std::wstring>>{
             {"ab\xC3", L"\u00C3"}, {"ab\xE2\x82", L"\u00E2\u0082"}, {"ab\r", L"\r"}}) {
        test::MemoryFiles files;
        files.Append(L"log.txt", bytes);
        LogReader reader(files);
        ASSERT_TRUE(reader.Open(L"log.txt"));
        std::wstring line;
        EXPECT_TRUE(reader.ReadString(line));
        EXPECT_EQ(line, L"ab");
        EXPECT_FALSE(reader.ReadString(line));
        EXPECT_TRUE(reader.ReadRest(line));
        EXPECT_EQ(line, shown);
        EXPECT_FALSE(reader.LastLineEnded());
        EXPECT_FALSE(reader.ReadRest(line));
    }
}

TEST(LogReader, OpenNeverCreatesTheLog) {
    test::MemoryFiles files;
    LogReader reader(files);
    EXPECT_FALSE(reader.Open(L"log.txt"));
    EXPECT_FALSE(files.Exists(L"log.txt"));
    files.Append(L"log.txt", "");
    EXPECT_TRUE(reader.Open(L"log.txt"));
}

TEST(LogReader, AReadFailureIsReported) {
    test::MemoryFiles files;
    files.Append(L"log.txt", "abc\n");
    LogReader reader(files);
    ASSERT_TRUE(reader.Open(L"log.txt"));
    files.failRead = true;
    std::wstring line;
    const LineRead failed = reader.ReadString(line);
    EXPECT_TRUE(failed.Failed());
    EXPECT_FALSE(failed.error.empty());
    // The failure is not final: once the file reads again, the line comes whole.
    files.failRead = false;
    EXPECT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, L"abc");
}

}  // namespace
}  // namespace vexlo
