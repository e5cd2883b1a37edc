// Nothing replaced and nothing started by surprise in the Windows dialog, under the system's
// own dialog manager: CONVERT asks before it replaces a finished file, the destination
// chooser suggests the source's name beside it, and a double click is one action.
#include <string>

#include "core/common/messages.h"
#include "frontends/win32/resource.h"
#include "win32/dialog_harness.h"

namespace vexlo {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace): the harness's helpers

// The next message box that the dialog opens: answered with `button`, its text noted.
struct BoxAnswer {
    HWND owner = nullptr;
    int button = IDNO;
    std::wstring text;
    int seen = 0;
};
BoxAnswer* g_answer = nullptr;

BOOL CALLBACK NoteText(HWND child, LPARAM text) {
    if (ClassOf(child) == L"Static") *reinterpret_cast<std::wstring*>(text) += TextOf(child);
    return TRUE;
}

// The dialog itself is a #32770 too; while the box is up, it is the one disabled.
BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    if (window == g_answer->owner || ClassOf(window) != L"#32770" || !IsWindowEnabled(window)) {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// A thread timer: it fires inside the message box's own modal loop.
void CALLBACK AnswerBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) return;
    KillTimer(nullptr, timer);
    EnumChildWindows(box, NoteText, reinterpret_cast<LPARAM>(&g_answer->text));
    ++g_answer->seen;
    PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(g_answer->button), 0);
}

// Clicks CONVERT with a box answerer armed; the answerer goes with the click.
void ClickConvertAnswering(HWND dialog, BoxAnswer& answer) {
    answer.owner = dialog;
    g_answer = &answer;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, AnswerBox);
    SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    if (answer.seen == 0) KillTimer(nullptr, timer);
    g_answer = nullptr;
}

// A finished file left as the destination is replaced only after a yes to the question
// the save chooser asks; a no leaves it and starts nothing.
TEST_F(Win32DialogTest, ConvertAsksBeforeReplacingAnExistingDestination) {
    WriteFile(dir / "clip.ts", "an earlier conversion");
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        ASSERT_TRUE(FillInTheRequest(h));
        BoxAnswer no;
        no.button = IDNO;
        ClickConvertAnswering(h, no);
        EXPECT_EQ(no.seen, 1);
        EXPECT_NE(no.text.find(messages::ReplaceQuestion(dir.Wide("clip.ts"))), std::wstring::npos)
            << Narrow(no.text);
        EXPECT_FALSE(dialog.Logic().IsRunInProgress());
        EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
        EXPECT_EQ(ReadFile(dir / "clip.ts"), "an earlier conversion");

        BoxAnswer yes;
        yes.button = IDYES;
        ClickConvertAnswering(h, yes);
        EXPECT_EQ(yes.seen, 1);
        ASSERT_TRUE(dialog.Logic().IsRunInProgress());
        ASSERT_TRUE(Pump(
            h, [&] { return !dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
        EXPECT_EQ(dialog.Logic().LastOutcome()->kind, RunOutcome::Kind::Converted);
    });
    EXPECT_EQ(ReadFile(dir / "clip.ts"), "ts");  // the stand-in's output
}

// The destination chooser opens where the source is, suggesting its name with ".ts".
TEST_F(Win32DialogTest, TheDestinationChooserSuggestsTheSourcesNameBesideIt) {
    Win32Dialog dialog(Native(), dir.wide(), FakeChooser());
    RunModal(dialog, [&](HWND h) {
        SetDlgItemTextW(h, IDC_EDIT_SOURCE, dir.Wide("clip.mp4").c_str());
        SetDlgItemTextW(h, IDC_EDIT_DEST, L"out1.ts");
        SendMessageW(GetDlgItem(h, IDC_BROWSE_DEST), BM_CLICK, 0, 0);  // cancelled
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_DEST), L"out1.ts");
    });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].initialDirectory, dir.wide());
    EXPECT_EQ(requests[0].initialName, L"clip.ts");
}

// A double click is one action: on CONVERT it starts a run and does not stop it; on STOP
// it stops the run and starts no new converter that would rewrite the destination.
TEST_F(Win32DialogTest, ADoubleClickOnConvertOrStopIsOneAction) {
    WriteFile(dir / "hold-on", "");  // the stand-in works on until it goes
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        ASSERT_TRUE(FillInTheRequest(h));
        // No message is handled between the two clicks: the second always comes while the
        // button has just changed its meaning.
        SendMessageW(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
        ASSERT_TRUE(dialog.Logic().IsRunInProgress());
        EXPECT_FALSE(dialog.Logic().LastOutcome().has_value());
        EXPECT_EQ(dialog.GetItemText(IDOK), L"STOP");

        ASSERT_TRUE(ClickConvertUntil(
            h, [&] { return !dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
        SendMessageW(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);  // the double click's second
        EXPECT_FALSE(dialog.Logic().IsRunInProgress());
        ASSERT_TRUE(dialog.Logic().LastOutcome().has_value());
        EXPECT_EQ(dialog.Logic().LastOutcome()->kind, RunOutcome::Kind::Stopped);
        EXPECT_EQ(dialog.GetItemText(IDOK), L"CONVERT");
        EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));

        // Once the button has shown its meaning a while, a click counts again.
        std::filesystem::remove(dir / "hold-on");
        std::filesystem::remove(dir / "clip.ts");  // so that no question comes
        EXPECT_TRUE(ClickConvertUntil(
            h, [&] { return dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
        ASSERT_TRUE(Pump(
            h, [&] { return !dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
    });
}

}  // namespace
}  // namespace vexlo
