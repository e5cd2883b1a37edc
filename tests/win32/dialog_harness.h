// The Windows dialog's tests run it modally from the real resource script and drive it
// from inside its modal loop: the fixture and the helpers they share.
#pragma once

#include "frontends/win32/win32_api.h"
// Above the rest: the dialog's headers use the system's types.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frontends/win32/win32_dialog.h"
#include "platform/native.h"
#include "support/temp_dir.h"
#include "win32/question_answerer.h"

namespace vexlo::test {

inline constexpr INT_PTR kStillOpen = 99;
// How long a run may take to reach a point: an upper bound only, generous because wine on
// a busy machine can take many seconds to start a process.
inline constexpr int kRunWaitMs = 60000;

inline std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

inline std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

inline LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

// Handles the messages waiting, through the dialog manager as the modal loop does, until
// `done` holds or the time is up.
inline bool Pump(HWND dialog, const std::function<bool()>& done, int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!dialog || !IsWindow(dialog) || !IsDialogMessageW(dialog, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        if (done && done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// CONVERT ignores clicks for a moment after it changed its meaning (the second click of a
// double click): clicks it until one is taken, that is until `taken`.
inline bool ClickConvertUntil(HWND dialog, const std::function<bool()>& taken, int milliseconds) {
    return Pump(
        dialog,
        [&] {
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            return taken();
        },
        milliseconds);
}

inline void Settle(HWND dialog, int milliseconds = 50) { Pump(dialog, nullptr, milliseconds); }

// A key as the keyboard would give it to the control with the focus.
inline void Press(HWND dialog, HWND target, UINT key) {
    SetFocus(target);
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    Settle(dialog);
}

inline std::function<void()>* g_step = nullptr;

inline void CALLBACK RunStep(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    (*g_step)();
}

// Runs the dialog modally and, from inside its modal loop, the test's steps; the result
// of DoModal, or kStillOpen when the steps left the dialog open.
inline INT_PTR RunModal(Win32Dialog& dialog, const std::function<void(HWND)>& steps) {
    bool ran = false;
    std::function<void()> step = [&] {
        ran = true;
        const HWND h = dialog.Handle();
        // A question that no step answers would keep its modal loop, and the test, waiting.
        const QuestionAnswerer unexpected(h, QuestionAnswerer::Unexpected{});
        steps(h);
        if (IsWindow(h) && IsWindowVisible(h)) EndDialog(h, kStillOpen);
    };
    g_step = &step;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, RunStep);
    const INT_PTR result = dialog.DoModal();
    // A dialog that could not open would pass every check of the steps by skipping them.
    if (!ran) KillTimer(nullptr, timer);
    EXPECT_TRUE(ran) << "the dialog did not run (DoModal gave " << result << ")";
    return result;
}

// A window of another thread, as another program's would be: the dialog's own focus
// changes cannot take the foreground from it.
class OtherWindow {
public:
    OtherWindow()
        : thread_([this] {
              threadId_ = GetCurrentThreadId();
              window_ = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 100,
                                        100, nullptr, nullptr, nullptr, nullptr);
              SetEvent(ready_);
              MSG message;
              while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
              DestroyWindow(window_);
          }) {
        WaitForSingleObject(ready_, kRunWaitMs);
    }
    ~OtherWindow() {
        // A thread slow to start would miss a quit sent before its loop, and the join would
        // wait for good: it is told once it is there, which it always comes to.
        WaitForSingleObject(ready_, INFINITE);
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
        CloseHandle(ready_);
    }
    HWND Handle() const { return window_; }

private:
    HANDLE ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
    std::thread thread_;
};

// An HDROP as the shell hands one over: the files, and the point in the dialog's client
// area (or in its frame, `client` false).
inline HGLOBAL MakeDrop(const std::vector<std::wstring>& files, POINT point, bool client = true) {
    std::wstring names;
    for (const std::wstring& file : files) names += file + L'\0';
    names += L'\0';
    const std::size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = point;
    drop->fNC = client ? FALSE : TRUE;
    drop->fWide = TRUE;
    std::copy(names.begin(), names.end(), reinterpret_cast<wchar_t*>(drop + 1));
    GlobalUnlock(memory);
    return memory;
}

// The middle of a control, in the dialog's client coordinates.
inline POINT MiddleOf(HWND dialog, int id) {
    RECT frame{};
    GetWindowRect(GetDlgItem(dialog, id), &frame);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
    return {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
}

inline void Drop(HWND dialog, const std::vector<std::wstring>& files, POINT point,
                 bool client = true) {
    PostMessageW(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files, point, client)), 0);
    Settle(dialog);
}

class Win32DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        LoadLibraryW(L"riched20.dll");
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        // As in Vexlo.exe: the choosers and the names for screen readers need COM.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }

    Win32DialogTest() {
        std::filesystem::copy_file(VEXLO_STANDIN, dir / "ffmpeg.exe");
        WriteFile(dir / "clip.mp4", "video");
    }

    Services Native() { return NativeServices(); }

    // The clip as the source and clip.ts as the destination, typed in; true once the input
    // watch has enabled CONVERT.
    bool FillInTheRequest(HWND h) {
        SetDlgItemTextW(h, IDC_EDIT_SOURCE, dir.Wide("clip.mp4").c_str());
        SetDlgItemTextW(h, IDC_EDIT_DEST, L"clip.ts");
        return Pump(
            h, [&] { return IsWindowEnabled(GetDlgItem(h, IDOK)) != 0; }, 5000);
    }

    // Answers each request with the next of `answers` (one path, none when empty); a
    // request for several files takes the next of `manyAnswers` while there are any.
    FileChooser FakeChooser() {
        return [this](HWND owner, const ChooserRequest& request) {
            owners.push_back(owner);
            requests.push_back(request);
            if (request.multiple && !manyAnswers.empty()) {
                std::vector<std::wstring> chosen = manyAnswers.front();
                manyAnswers.pop_front();
                return chosen;
            }
            std::wstring answer = answers.empty() ? L"" : answers.front();
            if (!answers.empty()) answers.pop_front();
            return answer.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{answer};
        };
    }

    TempDir dir;
    std::vector<HWND> owners;
    std::vector<ChooserRequest> requests;
    std::deque<std::wstring> answers;
    std::deque<std::vector<std::wstring>> manyAnswers;
};

}  // namespace vexlo::test
