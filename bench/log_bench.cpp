// The log reader and the interpretation over a real file, and one tick that finds many
// lines waiting.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "support/dialog_fixture.h"
#include "support/temp_dir.h"

namespace vexlo {
namespace {

std::string FfmpegLines(std::size_t count) {
    std::string text = "  Duration: 01:00:00.00, start: 0.000000, bitrate: 1205 kb/s\n";
    for (std::size_t i = 0; i < count; ++i) {
        text +=
            "frame=  250 fps= 50 q=28.0 size=    1024kB time=00:00:10.00 bitrate= 838.9kbits/s\n";
    }
    return text;
}

// Freed memory stays with the process, so that each size pays the same for its pages:
// on these virtual machines fresh pages cost more the more of them a process takes,
// which would hide the work of the tick itself.
const bool kKeepFreedMemory = [] {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    return true;
}();

struct Quiet : test::DialogFixture {
    void TestBody() override {}
};

void BM_ReadAndInterpretRealFile(benchmark::State& state) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    test::TempDir dir;
    test::WriteFile(dir / "log.txt", FfmpegLines(lines));
    Quiet f;
    std::wstring line;
    for (auto _ : state) {
        LogReader reader(NativeFiles());
        reader.Open(dir.Wide("log.txt"));
        while (reader.ReadString(line)) f.dlg.Engine().InterpretLogLine(line);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReadAndInterpretRealFile)->Arg(200000)->Unit(benchmark::kMillisecond);

// A whole TIMER_READ_LOG tick: pane, interpretation and all, for N waiting lines.
void BM_TickWithWaitingLines(benchmark::State& state) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    const std::string text = FfmpegLines(lines);
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Quiet>();
        f->StartFollowing();
        f->files.Append(test::DialogFixture::kLog, text);
        state.ResumeTiming();
        f->dlg.OnTimer(TIMER_READ_LOG);
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TickWithWaitingLines)
    ->RangeMultiplier(2)
    ->Range(25000, 200000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexlo
