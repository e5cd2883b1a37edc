// The dialog's logic in a headless window on a clock the test moves, with the platform
// replaced by memory files and a converter whose end the test decides.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

#include "core/dialog/vexlo_dlg.h"
#include "core/monitor/timer_queue.h"
#include "platform/native.h"
#include "support/fakes.h"
#include "support/manual_clock.h"
#include "support/recording_window.h"

namespace vexlo::test {

class DialogFixture : public ::testing::Test {
public:
    DialogFixture() : DialogFixture(false) {}
    // `inWindow`: the dialog as the windows run it, where a user clicks and is asked.
    explicit DialogFixture(bool inWindow)
        : dlg{window, {kPosixStyle, NativeCodec(), files, launcher}, Options(inWindow)} {
        dlg.OnInitDialog();
        files.Append(kSource, "video");
        window.SetItemText(IDC_EDIT_SOURCE, kSource);
        window.SetItemText(IDC_EDIT_DEST, L"/export/clip.ts");
    }

    static constexpr const wchar_t* kSource = L"/videos/clip.mp4";
    static constexpr const wchar_t* kLog = L"/export/log.txt";
    static constexpr const wchar_t* kScript = L"/export/vexloCmd.bat";
    static constexpr const wchar_t* kOutput = L"/export/clip.ts";

    // Runs the next timer; returns its id and the time it fired, in ms since the start.
    std::pair<unsigned, long long> Tick() {
        const auto id = timers.WaitNext();
        EXPECT_TRUE(id.has_value());
        dlg.OnTimer(*id);
        return {*id, static_cast<long long>(clock.Elapsed().count())};
    }
    // Runs timers until the given one has fired; returns when it did.
    long long TickUntil(unsigned id) {
        for (int guard = 0; guard < 100000; ++guard) {
            const auto [fired, at] = Tick();
            if (fired == id) return at;
        }
        ADD_FAILURE() << "timer " << id << " never fired";
        return -1;
    }
    // CONVERT, then the converter creates its log with `initial` in it and the monitor opens it.
    void StartFollowing(const std::string& initial = "") {
        dlg.OnBnClickedConvert();
        files.Append(kLog, initial);
        TickUntil(TIMER_WAIT_LOG);
    }
    // A converter that ends with status 0 has written its output, as ffmpeg does.
    void ConverterEnds(int code) {
        if (code == 0) files.Append(kOutput, "ts");
        launcher.state->exit = ConverterExit{ConverterExit::Kind::Exited, code};
    }

    ManualClock clock;
    TimerQueue timers{clock};
    RecordingWindow window{timers};
    MemoryFiles files;
    FakeLauncher launcher;
    CVexloDlg dlg;

private:
    static DialogOptions Options(bool inWindow) {
        return inWindow ? DialogOptions::ForWindow(L"/tools") : DialogOptions(L"/tools");
    }
};

// The dialog in a window: it asks before replacing and ignores clicks in a burst.
class WindowFixture : public DialogFixture {
public:
    WindowFixture() : DialogFixture(true) {}
};

}  // namespace vexlo::test
