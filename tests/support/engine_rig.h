// An engine on its own with every part a test needs: a hand-moved clock, a recording host,
// files in memory and a launcher that only records.
#pragma once

#include <utility>

#include "core/engine/conversion.h"
#include "core/monitor/timer_queue.h"
#include "platform/host_style.h"
#include "platform/native.h"
#include "support/fakes.h"
#include "support/manual_clock.h"
#include "support/recording_host.h"

namespace vexlo::test {

// A source and its destination, and the two files a run writes beside the destination.
inline constexpr const wchar_t* kSource = L"/videos/clip.mp4";
inline constexpr const wchar_t* kOutput = L"/export/clip.ts";
inline constexpr const wchar_t* kLog = L"/export/log.txt";
inline constexpr const wchar_t* kScript = L"/export/vexloCmd.bat";

struct EngineRig {
    EngineRig(const HostStyle& style, EngineOptions options)
        : engine{host, {style, NativeCodec(), files, launcher}, std::move(options)} {}

    ManualClock clock;
    TimerQueue timers{clock};
    RecordingHost host{timers};
    MemoryFiles files;
    FakeLauncher launcher;
    ConversionEngine engine;
};

}  // namespace vexlo::test
