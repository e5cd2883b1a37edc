// From the converter's exit to "Conversion OK", with a real stand-in converter that
// notes the moment it ends.
#include <benchmark/benchmark.h>

#include <chrono>

#include "support/native_run.h"

namespace vexlo {
namespace {

void BM_ExitToConversionOk(benchmark::State& state) {
    test::TempDir dir;
    test::InstallStandIn(dir,
                         "printf 'frame=1 time=00:00:01.00\\n' >&2\nsleep 0.3\n"
                         "date +%s%N > \"$(dirname \"$0\")/ended\"\n");
    test::WriteFile(dir / "clip.mp4", "video");
    double worst = 0, total = 0;
    for (auto _ : state) {
        test::NativeRun run(dir.wide());
        long long finishedNs = 0;
        run.dlg.SetRunEndedCallback([&](const RunOutcome&) {
            finishedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        });
        run.Convert(dir.Wide("clip.mp4"), dir.Wide("clip.ts"));
        const double ms =
            static_cast<double>(finishedNs - std::stoll(test::ReadFile(dir / "ended"))) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        worst = std::max(worst, ms);
        total += ms;
    }
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExitToConversionOk)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexlo
