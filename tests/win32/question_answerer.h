// The questions the Windows dialog asks modally (a message box, or a task dialog whose
// buttons say what they do) answered from inside their own modal loop, as a user would,
// and never left open: a test that meets a question it did not expect, or a question that
// will not take its answer, fails with what the question said instead of waiting forever.
#pragma once

#include "frontends/win32/win32_api.h"
// Above the rest: the dialog's headers use the system's types.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/dialog/control_ids.h"
#include "support/temp_dir.h"

namespace vexlo::test {

// How long a question may stay open: an upper bound only, for a machine that is very busy;
// a question still open then is closed by force and fails the test.
inline constexpr int kQuestionTakesMs = 30000;

// While it lives, answers every question that `owner` asks with `button`, and notes what
// each said. Answerers nest: the one armed last answers until it goes. An answerer made
// with `Unexpected` fails the test at any question and cancels it.
class QuestionAnswerer {
public:
    // `closeMs` bounds how long a question may stay open (unanswered, or answered and not
    // yet closed) before it is closed by force.
    QuestionAnswerer(HWND owner, int button, int closeMs = kQuestionTakesMs)
        : owner_(owner), button_(button), closeMs_(closeMs) {
        Arm();
    }
    struct Unexpected {};
    QuestionAnswerer(HWND owner, Unexpected) : owner_(owner), button_(IDCANCEL), expected_(false) {
        Arm();
    }
    ~QuestionAnswerer() {
        Stack().pop_back();  // answerers nest, so this one is the last armed
        if (Stack().empty()) {
            KillTimer(nullptr, Timer());
            Timer() = 0;
        }
    }
    QuestionAnswerer(const QuestionAnswerer&) = delete;
    QuestionAnswerer& operator=(const QuestionAnswerer&) = delete;

    // How many questions were asked, and what the last one said (its windows' texts, its
    // buttons' included, one a line).
    int Asked() const { return static_cast<int>(texts_.size()); }
    std::wstring Text() const { return texts_.empty() ? std::wstring() : texts_.back(); }

private:
    // A question met: when it was first seen, and when it was answered or closed.
    struct Met {
        HWND box;
        std::chrono::steady_clock::time_point seen;
        std::chrono::steady_clock::time_point answered;
        bool isAnswered;
        bool closed;
    };

    static std::vector<QuestionAnswerer*>& Stack() {
        static std::vector<QuestionAnswerer*> stack;
        return stack;
    }
    static UINT_PTR& Timer() {
        static UINT_PTR timer = 0;
        return timer;
    }

    void Arm() {
        Stack().push_back(this);
        // A thread timer ticks in whichever loop handles this thread's messages: the
        // question's own modal loop included.
        if (Timer() == 0) Timer() = SetTimer(nullptr, 0, 20, Tick);
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (!Stack().empty()) Stack().back()->Look();
    }

    // The questions are the owner's dialogs. Neither visibility nor focus counts: a modal
    // loop shows its dialog only once it finds no message waiting, which on a busy machine
    // can be a long while, and this looks from inside that very loop.
    std::vector<HWND> OpenQuestions() const {
        struct Search {
            HWND owner;
            std::vector<HWND> found;
        } search{owner_, {}};
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                if (window != s->owner && std::wstring(name) == L"#32770" &&
                    GetWindow(window, GW_OWNER) == s->owner) {
                    s->found.push_back(window);
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    static std::wstring TextOfQuestion(HWND box) {
        std::wstring text;
        EnumChildWindows(
            box,
            [](HWND child, LPARAM data) -> BOOL {
                const int length = GetWindowTextLengthW(child);
                std::wstring part(static_cast<std::size_t>(length) + 1, L'\0');
                part.resize(static_cast<std::size_t>(
                    GetWindowTextW(child, part.data(), static_cast<int>(part.size()))));
                *reinterpret_cast<std::wstring*>(data) += part + L"\n";
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&text));
        return text;
    }

    Met& Meet(HWND box, std::chrono::steady_clock::time_point now) {
        for (Met& met : met_) {
            if (met.box == box) return met;
        }
        return met_.emplace_back(Met{box, now, {}, false, false});
    }

    // Closes a question that cannot be answered as the test meant, failing the test.
    void Close(Met& met, int result, const char* why) {
        ADD_FAILURE() << why << ": " << Narrow(TextOfQuestion(met.box));
        if (!met.isAnswered) texts_.push_back(TextOfQuestion(met.box));
        met.closed = true;
        EndDialog(met.box, result);
    }

    void Look() {
        // A question closed makes room for a new one that may come with the same handle.
        std::erase_if(met_, [](const Met& met) { return !IsWindow(met.box); });
        const auto now = std::chrono::steady_clock::now();
        const auto late = std::chrono::milliseconds(closeMs_);
        for (const HWND box : OpenQuestions()) {
            Met& met = Meet(box, now);
            if (met.closed) continue;
            if (!expected_) {
                Close(met, IDCANCEL, "an unexpected question, cancelled");
                continue;
            }
            if (met.isAnswered) {
                if (now - met.answered > late) {
                    Close(met, button_, "a question still open long after its answer, closed");
                }
                continue;
            }
            // A task dialog makes its buttons as it starts, a message box hides those it does
            // not use: the button must be there, shown and enabled.
            const HWND buttonWindow = GetDlgItem(box, button_);
            if (buttonWindow == nullptr ||
                (GetWindowLongPtrW(buttonWindow, GWL_STYLE) & WS_VISIBLE) == 0 ||
                !IsWindowEnabled(buttonWindow)) {
                if (now - met.seen > late) {
                    Close(met, IDCANCEL, "a question without the button to answer, cancelled");
                }
                continue;
            }
            texts_.push_back(TextOfQuestion(box));
            met.isAnswered = true;
            met.answered = now;
            // What the button tells its dialog when it is clicked, posted so that the
            // question handles it in its own loop: unlike a simulated mouse click, it needs
            // no focus, capture, activation or size.
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED),
                         reinterpret_cast<LPARAM>(buttonWindow));
        }
    }

    HWND owner_;
    int button_;
    int closeMs_ = kQuestionTakesMs;
    bool expected_ = true;
    std::vector<std::wstring> texts_;
    std::vector<Met> met_;
};

}  // namespace vexlo::test
