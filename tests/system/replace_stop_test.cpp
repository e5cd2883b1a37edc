// "Replace? Yes", then STOP, with Debian's ffmpeg: the file the user agreed to replace is
// still there, byte for byte, as the run made nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "support/native_run.h"

namespace vexlo {
namespace {

using Clock = std::chrono::steady_clock;

// Writes `bytes` into the pipe once ffmpeg has opened it, then keeps it open until `close`:
// ffmpeg converts what it got and waits for more, so the run is still going when it is
// stopped, whatever the machine's speed.
class PipeFeeder {
public:
    PipeFeeder(std::filesystem::path pipe, std::string bytes)
        : pipe_(std::move(pipe)), bytes_(std::move(bytes)), thread_([this] { Feed(); }) {}
    ~PipeFeeder() {
        close_ = true;
        thread_.join();
    }
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

    bool Fed() const { return fed_; }

private:
    void Feed() {
        // A converter that ended early would have the write fail, not end the test.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        int fd = -1;
        // Without a reader yet, a non-blocking open says so (ENXIO) instead of waiting.
        while (!close_ && fd < 0) {
            fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 && errno != ENXIO) return;
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd < 0) return;
        (void)::fcntl(fd, F_SETFL, 0);
        std::size_t written = 0;
        while (written < bytes_.size() && !close_) {
            const ssize_t n = ::write(fd, bytes_.data() + written, bytes_.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EPIPE || errno == EINTR)) {
                // The reader was the run's look at its source, gone again: ffmpeg comes next,
                // and finds what was written so far still in the pipe.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            } else {
                break;
            }
        }
        fed_ = written == bytes_.size();
        while (!close_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::close(fd);
    }

    std::filesystem::path pipe_;
    std::string bytes_;
    std::atomic<bool> close_{false};
    std::atomic<bool> fed_{false};
    std::thread thread_;
};

std::uintmax_t SizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

TEST(ReplaceThenStop, LeavesTheReplacedFileByteForByte) {
    test::TempDir dir;
    // A stream ffmpeg can take from a pipe, of which it is given the first 12 seconds.
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=20 -f lavfi -i "
        "sine=frequency=440:duration=20 -c:v mpeg2video -c:a mp2 -f mpegts '" +
        (dir / "feed.ts").string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::string feed = test::ReadFile(dir / "feed.ts");
    ASSERT_EQ(::mkfifo((dir / "camera.ts").c_str(), 0600), 0);
    std::string earlier;
    for (int i = 0; earlier.size() < 200'000; ++i) earlier += "frame " + std::to_string(i) + '\n';
    test::WriteFile(dir / "out.ts", earlier);

    PipeFeeder feeder(dir / "camera.ts", feed.substr(0, feed.size() * 3 / 5));
    test::NativeRun run(dir.wide());  // no ffmpeg there: the one on the PATH
    run.window.replaceAnswer = true;
    run.window.SetItemText(IDC_EDIT_SOURCE, dir.Wide("camera.ts"));
    run.window.SetItemText(IDC_EDIT_DEST, dir.Wide("out.ts"));
    run.window.SetCurSel(IDC_BITRATE, 0);
    run.dlg.OnBnClickedConvert();
    ASSERT_TRUE(run.dlg.IsRunInProgress()) << test::Narrow(run.window.PaneText());

    // ffmpeg has written part of its output, and waits for the rest of its source.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    const bool ready = !test::FollowDialogRun(run.dlg, run.timers, [&] {
        return Clock::now() > deadline || (feeder.Fed() && SizeOf(dir / "out.ts") > 0);
    });
    ASSERT_TRUE(ready) << test::Narrow(run.window.PaneText());
    ASSERT_TRUE(feeder.Fed());
    ASSERT_GT(SizeOf(dir / "out.ts"), 0u) << test::Narrow(run.window.PaneText());
    EXPECT_EQ(test::ReadFile(dir / ".out.ts.vexlo-old"), earlier);

    run.dlg.StopRun();
    ASSERT_TRUE(run.dlg.LastOutcome());
    EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Stopped)
        << test::Narrow(run.window.PaneText());
    EXPECT_TRUE(test::ReadFile(dir / "out.ts") == earlier) << "the replaced file changed";
    EXPECT_FALSE(std::filesystem::exists(dir / ".out.ts.vexlo-old"));
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
}

}  // namespace
}  // namespace vexlo
