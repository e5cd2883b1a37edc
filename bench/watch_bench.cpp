// The watch folder: ten thousand small arrivals through its rules and the runner (a
// stand-in converter that ends each run at once), with the CPU and memory they take per
// file; and the CPU of a real `vexlo watch` while nothing arrives.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/queue/runner.h"
#include "core/watch/arrivals.h"
#include "support/fakes.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

namespace vexlo {
namespace {

using namespace std::chrono_literals;

// The process's resident memory in KiB.
long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

double CpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void BM_TenThousandArrivals(benchmark::State& state) {
    constexpr int kFiles = 10000;
    test::MemoryFiles files;
    long grown = 0;
    std::size_t kept = 0;
    double cpu = 0;
    for (auto _ : state) {
        ManualClock clock;
        Arrivals arrivals(clock, 2s);
        Runner runner(files, kPosixStyle);
        runner.KeepOpen(100);
        // The stand-in converter: each run ends at once, one in ten failing.
        std::thread converter([&] {
            while (const auto turn = runner.Next()) {
                const bool fails = turn->index % 10 == 0;
                runner.Finished(turn->index,
                                fails ? RunOutcome::Refused(L"broken") : RunOutcome::Converted());
            }
        });
        const long before = ResidentKiB();
        const double cpuBefore = CpuSeconds();
        for (int i = 0; i < kFiles; ++i) {
            const std::wstring name = L"spot" + std::to_wstring(i) + L".mp4";
            // Written in three chunks, then settled.
            for (std::uintmax_t size = 1; size <= 3; ++size) {
                arrivals.Saw(name, {size * 1000, static_cast<std::int64_t>(size)});
                clock.SleepUntil(clock.Now() + 500ms);
            }
            clock.SleepUntil(clock.Now() + 2s);
            for (const auto& settling : arrivals.Settling()) arrivals.Saw(settling, {3000, 3});
            for (const auto& ready : arrivals.TakeReady()) {
                (void)runner.Add({{L"/in/" + ready, L"/out/" + ready + L".ts"}});
                // Its run's end, as the watch hears it; the source is then moved away.
                if (i % 10 == 0) {
                    arrivals.Failed(ready);
                    arrivals.Gone(ready);
                } else {
                    arrivals.Converted(ready);
                }
            }
        }
        runner.Close();
        converter.join();
        cpu += CpuSeconds() - cpuBefore;
        grown = std::max(grown, ResidentKiB() - before);
        kept = arrivals.Kept() + runner.Records().size();
        benchmark::DoNotOptimize(runner.Counted());
    }
    state.counters["cpu_us_per_file"] =
        cpu * 1e6 / (static_cast<double>(state.iterations()) * kFiles);
    state.counters["resident_growth_kib"] = static_cast<double>(grown);
    state.counters["names_kept_after"] = static_cast<double>(kept);
}
BENCHMARK(BM_TenThousandArrivals)->Iterations(3)->Unit(benchmark::kMillisecond);

// A process's CPU time (user and system) in clock ticks, from the kernel's record.
long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// An idle watch over a folder of 200 converted videos, measured for five seconds once it
// has made its first look at the folder.
void BM_IdleWatchCpu(benchmark::State& state) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "in");
    std::filesystem::create_directories(dir / "out");
    for (int i = 0; i < 200; ++i) {
        test::WriteFile(dir / ("in/spot" + std::to_string(i) + ".mp4"), "video");
        test::WriteFile(dir / ("out/spot" + std::to_string(i) + ".ts"), "converted");
    }
    double ticksPerSecond = 0;
    for (auto _ : state) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.path().c_str()) != 0) ::_exit(99);
            std::freopen("/dev/null", "w", stdout);
            ::execl(VEXLO_PROGRAM, VEXLO_PROGRAM, "watch", "--quiet", "--out-dir", "out", "in",
                    static_cast<char*>(nullptr));
            ::_exit(98);
        }
        std::this_thread::sleep_for(1s);
        const long before = CpuTicks(pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(5s);
        const long after = CpuTicks(pid);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ticksPerSecond = static_cast<double>(after - before) / seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["cpu_ms_per_s"] =
        ticksPerSecond * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}
BENCHMARK(BM_IdleWatchCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vexlo
