// The Qt window on the offscreen platform: start-up to a shown dialog, one tick that
// appends many log lines to the pane (time and the growth of resident memory, 25,000 to
// 200,000 lines; the goal is 100,000 lines in at most 1 s and 30 MB), and a reader's edit
// in a long log.
#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <fstream>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "frontends/qt/log_pane.h"
#include "frontends/qt/qt_dialog.h"
#include "platform/native.h"
#include "support/fakes.h"

namespace vexlo {
namespace {

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

void BM_StartUpToShownDialog(benchmark::State& state) {
    for (auto _ : state) {
        QtVexloDialog dialog(NativeServices(), L"/tmp");
        dialog.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog.isVisible());
    }
}
BENCHMARK(BM_StartUpToShownDialog)->Unit(benchmark::kMillisecond);

void BM_PaneTickWithWaitingLines(benchmark::State& state) {
    std::string text;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        text +=
            "frame=  250 fps= 50 q=28.0 size=    1024kB time=00:00:10.00 bitrate= 838.9kbits/s\n";
    }
    long growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::MemoryFiles files;
        test::FakeLauncher launcher;
        auto dialog = std::make_unique<QtVexloDialog>(
            Services{kPosixStyle, NativeCodec(), files, launcher}, L"/tools");
        dialog->show();
        files.Append(L"/v/a.mp4", "video");
        dialog->SetItemText(IDC_EDIT_SOURCE, L"/v/a.mp4");
        dialog->SetItemText(IDC_EDIT_DEST, L"/e/a.ts");
        dialog->Logic().OnBnClickedConvert();
        files.Append(L"/e/log.txt", "");
        dialog->Logic().OnTimer(TIMER_WAIT_LOG);
        files.Append(L"/e/log.txt", text);
        // Only the measured tick reads: the window's own timer must not read first.
        dialog->KillTimer(TIMER_READ_LOG);
        QCoreApplication::processEvents();
#ifdef __GLIBC__
        malloc_trim(0);  // what earlier iterations freed must not hide this one's growth
#endif
        const long before = ResidentKiB();
        state.ResumeTiming();
        dialog->Logic().OnTimer(TIMER_READ_LOG);
        QCoreApplication::processEvents();  // the repaint that follows belongs to the busy time
        state.PauseTiming();
        growth = std::max(growth, ResidentKiB() - before);
        if (dialog->GetItemText(IDC_LOG).size() < text.size()) {
            state.SkipWithError("the tick did not bring every waiting line into the pane");
        }
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["rss_growth_MiB"] = static_cast<double>(growth) / 1024.0;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PaneTickWithWaitingLines)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Iterations(3)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// A reader's edits in the pane (a character deleted and typed again, as Delete and a key
// do), in a log of 100 lines and in one of range(0) lines, side by side in one run: the
// lines the edit leaves alone cost nothing, so the ratio of the two stays near 1. The pane
// keeps what an edit removed only for a screen reader: tests/qt/a11y_bus.sh runs this with
// one listening (BENCHMARK_FILTER=PaneEdit in the environment picks this benchmark).
double MicrosecondsPerEdit(int lines, int edits) {
    LogPane pane;
    pane.resize(600, 300);
    pane.show();
    QString text = QString(300, QLatin1Char('w')) + QLatin1Char('\n');
    for (int i = 1; i < lines; ++i) {
        text += QStringLiteral(
            "frame=  250 fps= 50 q=28.0 size=    1024kB time=00:00:10.00 bitrate= 838.9kbits/s\n");
    }
    pane.ReplaceSelection(text);
    QCoreApplication::processEvents();
    const int at = pane.Model().LineStart(lines - 1) + 10;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < edits; ++i) {
        pane.Select(at, at + 1);
        pane.ReplaceSelection(QString());
        QCoreApplication::processEvents();
        pane.ReplaceSelection(QStringLiteral("5"));
        QCoreApplication::processEvents();
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / edits;
}

void BM_PaneEditShortAgainstLongLog(benchmark::State& state) {
    constexpr int kEdits = 50;
    double shortLog = 0;
    double longLog = 0;
    state.SetLabel(QAccessible::isActive() ? "screen reader listening" : "no screen reader");
    for (auto _ : state) {
        shortLog = MicrosecondsPerEdit(100, kEdits);
        longLog = MicrosecondsPerEdit(static_cast<int>(state.range(0)), kEdits);
        state.SetIterationTime(longLog / 1e6);
    }
    state.counters["short_us"] = shortLog;
    state.counters["long_us"] = longLog;
    state.counters["long_over_short"] = longLog / shortLog;
}
BENCHMARK(BM_PaneEditShortAgainstLongLog)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexlo

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt's bridge to a screen reader becomes active once it has reached the accessibility
    // bus, where there is one.
    if (!qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
        QElapsedTimer waited;
        waited.start();
        while (!QAccessible::isActive() && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
