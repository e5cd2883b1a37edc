// The dialog tests' question answerer: a question is answered with the button the test
// asked for, from inside the question's own loop; one it cannot answer, or one that does
// not close, fails the test and is closed instead of keeping the test waiting for good.
#include "win32/question_answerer.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace vexlo::test {
namespace {

// The failure checks take no local variables: what they see is kept here.
HWND g_owner = nullptr;
INT_PTR g_result = 0;

constexpr const wchar_t* kQuestion = L"Replace the file?";

class QuestionAnswererTest : public ::testing::Test {
protected:
    // A window of this thread owns the questions, as the dialog owns its own.
    QuestionAnswererTest() {
        g_owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
        g_result = 0;
    }
    ~QuestionAnswererTest() override {
        DestroyWindow(g_owner);
        g_owner = nullptr;
    }
};

int AskYesNo() { return MessageBoxW(g_owner, kQuestion, L"Vexlo", MB_YESNO | MB_ICONQUESTION); }

bool Holds(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// A dialog with a No button that never closes of itself: its procedure ignores every click.
INT_PTR AskDeaf() {
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): a dialog template in memory
    alignas(4) static WORD buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), WORD{0});
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(buffer);
    dialog->style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    dialog->cdit = 1;
    dialog->cx = 120;
    dialog->cy = 50;
    WORD* at = reinterpret_cast<WORD*>(dialog + 1) + 3;  // no menu, the default class, no title
    at = reinterpret_cast<WORD*>((reinterpret_cast<ULONG_PTR>(at) + 3) & ~ULONG_PTR{3});
    auto* item = reinterpret_cast<DLGITEMTEMPLATE*>(at);
    item->style = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
    item->x = 10;
    item->y = 10;
    item->cx = 40;
    item->cy = 14;
    item->id = IDNO;
    at = reinterpret_cast<WORD*>(item + 1);
    at[0] = 0xFFFF;  // a button
    at[1] = 0x0080;
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
    return DialogBoxIndirectParamW(
        nullptr, dialog, g_owner,
        [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR { return message == WM_INITDIALOG; }, 0);
}

TEST_F(QuestionAnswererTest, AMessageBoxGetsTheButtonAskedFor) {
    for (const int button : {IDYES, IDNO}) {
        const QuestionAnswerer answerer(g_owner, button);
        EXPECT_EQ(AskYesNo(), button);
        EXPECT_EQ(answerer.Asked(), 1);
        EXPECT_TRUE(Holds(answerer.Text(), kQuestion)) << Narrow(answerer.Text());
    }
}

// As the window asks its queue's questions: buttons of its own with the ids Yes and No.
TEST_F(QuestionAnswererTest, ATaskDialogGetsTheButtonAskedFor) {
    using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    const HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    const auto taskDialog = controls == nullptr
                                ? nullptr
                                : reinterpret_cast<TaskDialogFunction>(reinterpret_cast<void*>(
                                      GetProcAddress(controls, "TaskDialogIndirect")));
    if (taskDialog == nullptr) GTEST_SKIP() << "these common controls have no task dialog";
    const TASKDIALOG_BUTTON buttons[] = {{IDYES, L"Go on"}, {IDNO, L"Drop the rest"}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = g_owner;
    config.pszContent = kQuestion;
    config.cButtons = 2;
    config.pButtons = buttons;
    config.nDefaultButton = IDNO;
    for (const int button : {IDYES, IDNO}) {
        const QuestionAnswerer answerer(g_owner, button);
        int chosen = 0;
        ASSERT_TRUE(SUCCEEDED(taskDialog(&config, &chosen, nullptr, nullptr)));
        EXPECT_EQ(chosen, button);
        EXPECT_EQ(answerer.Asked(), 1);
        EXPECT_TRUE(Holds(answerer.Text(), kQuestion) && Holds(answerer.Text(), L"Go on"))
            << Narrow(answerer.Text());
    }
}

// The answerer armed last answers; the one before takes over again when it goes.
TEST_F(QuestionAnswererTest, AnswerersNest) {
    const QuestionAnswerer outer(g_owner, IDYES);
    {
        const QuestionAnswerer inner(g_owner, IDNO);
        EXPECT_EQ(AskYesNo(), IDNO);
        EXPECT_EQ(inner.Asked(), 1);
    }
    EXPECT_EQ(AskYesNo(), IDYES);
    EXPECT_EQ(outer.Asked(), 1);
}

TEST_F(QuestionAnswererTest, AnUnexpectedQuestionFailsTheTestAndIsCancelled) {
    const QuestionAnswerer guard(g_owner, QuestionAnswerer::Unexpected{});
    EXPECT_NONFATAL_FAILURE(g_result = AskYesNo(), "an unexpected question");
    EXPECT_EQ(g_result, IDCANCEL);
}

TEST_F(QuestionAnswererTest, AQuestionWithoutTheButtonFailsTheTestAndIsCancelled) {
    const QuestionAnswerer answerer(g_owner, IDRETRY, 300);
    EXPECT_NONFATAL_FAILURE(g_result = AskYesNo(), "without the button");
    EXPECT_EQ(g_result, IDCANCEL);
}

TEST_F(QuestionAnswererTest, AQuestionThatDoesNotCloseFailsTheTestAndIsClosed) {
    const QuestionAnswerer answerer(g_owner, IDNO, 300);
    EXPECT_NONFATAL_FAILURE(g_result = AskDeaf(), "still open");
    EXPECT_EQ(g_result, IDNO);
}

}  // namespace
}  // namespace vexlo::test
