// The dialog's logic on the real platform and the steady clock, for runs of real
// processes: stand-in converters or the real ffmpeg.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/dialog/vexlo_dlg.h"
#include "core/engine/follow_run.h"
#include "core/monitor/timer_queue.h"
#include "platform/native.h"
#include "support/recording_window.h"
#include "support/temp_dir.h"

namespace vexlo::test {

// Follows the dialog's run to its end on `timers`, the dialog's own timers included.
inline bool FollowDialogRun(CVexloDlg& dlg, TimerQueue& timers,
                            const std::function<bool()>& interrupted = {}) {
    return FollowRunTicking(
        dlg.Engine(), timers, [&dlg](unsigned id) { dlg.OnTimer(id); }, interrupted);
}

struct NativeRun {
    explicit NativeRun(const std::wstring& startDir, ProcessLauncher& launcher = NativeLauncher())
        : dlg(window, NativeServices(launcher), DialogOptions(startDir)) {
        dlg.OnInitDialog();
    }
    // Clicks CONVERT and follows the run to its end.
    void Convert(const std::wstring& source, const std::wstring& destination, int selection = 0) {
        window.SetItemText(IDC_EDIT_SOURCE, source);
        window.SetItemText(IDC_EDIT_DEST, destination);
        window.SetCurSel(IDC_BITRATE, selection);
        dlg.OnBnClickedConvert();
        FollowDialogRun(dlg, timers);
    }

    SteadyClock clock;
    TimerQueue timers{clock};
    RecordingWindow window{timers};
    CVexloDlg dlg;
};

// Runs the file as the converter script, as the dialog runs the script it wrote.
inline LaunchResult LaunchFile(const std::wstring& path, const std::vector<RunLock*>& locks = {},
                               ProcessLauncher& launcher = NativeLauncher()) {
    const auto stamp = NativeFiles().Stat(path);
    return launcher.Launch(path, stamp ? stamp->identity : FileIdentity{}, locks);
}

// A stand-in converter: a shell script installed as "ffmpeg" in the start-up directory.
// Unless told otherwise it first writes a few bytes to its output, the last argument,
// as ffmpeg does; then it runs `body`.
inline void InstallStandIn(const TempDir& dir, const std::string& body, bool writesOutput = true) {
    const std::string output =
        writesOutput ? "for a in \"$@\"; do out=$a; done; printf ts > \"${out#file:}\"\n" : "";
    WriteFile(dir / "ffmpeg", "#!/bin/sh\n" + output + body, true);
}

}  // namespace vexlo::test
