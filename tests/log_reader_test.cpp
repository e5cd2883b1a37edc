#include "monitor/log_reader.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/native.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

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
        EXPECT_EQ(reader.ReadString(line), step.got) << "step " << i;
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
        ReaderCase{"CrLfLines", {{"abc\r\ndef\r\n", true, L"abc"}, {"", true, L"def"}, {"", false, L""}}},
        ReaderCase{"OnlyCrLf", {{"\r\n", true, L""}, {"", false, L""}}},
        ReaderCase{"PiecesEndingInCr", {{"a\rb\r", true, L"a\rb\r", false}, {"", false, L""}}},
        ReaderCase{"CutInTheMiddleOfAWord",
                   {{"  Dura", true, L"  Dura", false}, {"tion: 00:00:20.00\r\n", true, L"tion: 00:00:20.00"}}},
        ReaderCase{"LineAfterNothing", {{"", false, L""}, {"x\n", true, L"x"}}},
        ReaderCase{"CrThenLaterLf", {{"a\r", true, L"a\r", false}, {"\n", true, L""}}},
        ReaderCase{"LongLineWithoutLf", {{std::string(300, 'x'), true, k300, false}}},
        ReaderCase{"CrLfAcrossTheBuffer",
                   {{std::string(65535, 'y') + "\r\nz\n", true, std::wstring(65535, L'y')},
                    {"", true, L"z"}}},
        ReaderCase{"Utf8", {{"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\n", true, L"\u00E9t\u00E9 \u20AC"}}},
        ReaderCase{"InvalidByteKeepsItsValue", {{"caf\xE9\n", true, L"caf\u00E9"}}},
        ReaderCase{"CutSequenceWaitsForItsRest",
                   {{"\xC3", false, L""}, {"\xA9\n", true, L"\u00E9"}}},
        ReaderCase{"CutAfterText",
                   {{"ab\xE2\x82", true, L"ab", false}, {"\xAC\n", true, L"\u20AC"}}}),
    [](const auto& p) { return std::string(p.param.name); });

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
    EXPECT_THROW(reader.ReadString(line), LogReadError);
}

// A second process appends on command, so each read sees exactly what it has written.
class Appender {
public:
    explicit Appender(const std::string& file) {
        EXPECT_EQ(::pipe(commands_), 0);
        EXPECT_EQ(::pipe(acks_), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(commands_[1]);
            ::close(acks_[0]);
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            ::write(acks_[1], "r", 1);
            std::uint32_t size = 0;
            while (::read(commands_[0], &size, sizeof size) == sizeof size) {
                std::string bytes(size, '\0');
                std::size_t got = 0;
                while (got < size) got += static_cast<std::size_t>(::read(commands_[0], bytes.data() + got, size - got));
                ::write(fd, bytes.data(), size);
                ::write(acks_[1], "k", 1);
            }
            ::_exit(0);
        }
        ::close(commands_[0]);
        ::close(acks_[1]);
        char ack;
        EXPECT_EQ(::read(acks_[0], &ack, 1), 1);
    }
    ~Appender() {
        ::close(commands_[1]);
        ::waitpid(pid_, nullptr, 0);
        ::close(acks_[0]);
    }
    void Append(const std::string& bytes) {
        const auto size = static_cast<std::uint32_t>(bytes.size());
        ASSERT_EQ(::write(commands_[1], &size, sizeof size), static_cast<ssize_t>(sizeof size));
        ASSERT_EQ(::write(commands_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        char ack;
        ASSERT_EQ(::read(acks_[0], &ack, 1), 1);
    }

private:
    int commands_[2]{};
    int acks_[2]{};
    pid_t pid_ = -1;
};

TEST(LogReader, FollowsAFileThatAnotherProcessIsWriting) {
    test::TempDir dir;
    LogReader reader(NativeFiles());
    EXPECT_FALSE(reader.Open(dir.Wide("log.txt")));
    Appender writer((dir / "log.txt").string());
    ASSERT_TRUE(reader.Open(dir.Wide("log.txt")));

    std::wstring line;
    EXPECT_FALSE(reader.ReadString(line));
    writer.Append("  Dura");
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, L"  Dura");
    EXPECT_FALSE(reader.LastLineEnded());
    writer.Append("tion: 00:00:20.00, start\r\nframe=1 time=00:00:01.00\rframe=2 \xC3");
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, L"tion: 00:00:20.00, start");
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, L"frame=1 time=00:00:01.00\rframe=2 ");
    EXPECT_FALSE(reader.ReadString(line));
    writer.Append("\xA9\r\n" + std::string(300, 'x'));
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, L"\u00E9");
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, std::wstring(300, L'x'));
    EXPECT_FALSE(reader.ReadString(line));
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
}

}  // namespace
}  // namespace vexlo
