// The questions on Windows: after STOP, whether the rest of a queue goes on; before a queue
// starts, what becomes of the destinations that exist; whether a folder's sub-folders are
// queued too. Each is a task dialog whose buttons say what they do (and are named so to a
// screen reader); where the system's common controls have none (version 5, without the
// program's manifest), a message box whose Yes, No and Cancel the text explains. The
// buttons' ids are Yes, No and Cancel either way.
#include <string>
#include <vector>

#include "core/common/messages.h"
#include "core/dialog/dialog_template.h"
#include "frontends/win32/win32_api.h"
#include "frontends/win32/win32_dialog.h"

namespace vexlo {
namespace {

using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog of the common controls this program uses, if they have one.
TaskDialogFunction FindTaskDialog() {
    const HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    if (controls == nullptr) return nullptr;
    return reinterpret_cast<TaskDialogFunction>(
        reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

struct Choice {
    int id;  // IDYES, IDNO
    const wchar_t* text;
};

// The id of the button chosen; IDCANCEL when the question was cancelled (Escape, the
// close button) or could not be asked. `cancel` adds a Cancel button.
int Ask(HWND owner, const std::wstring& question, const std::vector<Choice>& choices, bool cancel,
        int defaultId, const wchar_t* yesNoExplained) {
    const std::wstring caption = DialogCaption();
    if (const TaskDialogFunction taskDialog = FindTaskDialog()) {
        std::vector<TASKDIALOG_BUTTON> buttons;
        for (const Choice& choice : choices) buttons.push_back({choice.id, choice.text});
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = owner;
        config.dwFlags =
            TDF_POSITION_RELATIVE_TO_WINDOW | (cancel ? TDF_ALLOW_DIALOG_CANCELLATION : 0);
        config.dwCommonButtons = cancel ? TDCBF_CANCEL_BUTTON : 0;
        config.pszWindowTitle = caption.c_str();
        config.pszMainIcon = TD_INFORMATION_ICON;
        config.pszContent = question.c_str();
        config.cButtons = static_cast<UINT>(buttons.size());
        config.pButtons = buttons.data();
        config.nDefaultButton = defaultId;
        int chosen = IDCANCEL;
        if (SUCCEEDED(taskDialog(&config, &chosen, nullptr, nullptr))) return chosen;
    }
    const std::wstring text = question + L"\n\n" + yesNoExplained;
    const UINT defaultFlag = defaultId == IDNO ? MB_DEFBUTTON2 : MB_DEFBUTTON1;
    const int chosen =
        MessageBoxW(owner, text.c_str(), caption.c_str(),
                    (cancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION | defaultFlag);
    return chosen == 0 ? IDCANCEL : chosen;
}

}  // namespace

// Enter keeps to what STOP asked for: nothing more is converted.
GoOnAnswer Win32Dialog::AskGoOnAfterStop(std::size_t remaining) {
    return Ask(m_hWnd, messages::GoOnQuestion(remaining),
               {{IDYES, messages::kGoOn}, {IDNO, messages::kDropRest}}, false, IDNO,
               messages::kGoOnYesNo) == IDYES
               ? GoOnAnswer::GoOn
               : GoOnAnswer::DropRest;
}

// Enter replaces nothing: it skips the files whose destination exists.
ExistingAnswer Win32Dialog::AskReplaceExisting(const std::vector<std::wstring>& destinations) {
    switch (Ask(m_hWnd, messages::ExistingQuestion(destinations),
                {{IDYES, messages::kReplaceAll}, {IDNO, messages::kSkipExisting}}, true, IDNO,
                messages::kExistingYesNoCancel)) {
        case IDYES:
            return ExistingAnswer::ReplaceAll;
        case IDNO:
            return ExistingAnswer::SkipExisting;
        default:
            return ExistingAnswer::Cancel;
    }
}

// Enter takes what was dropped and no more; Escape takes nothing.
SubfolderAnswer Win32Dialog::AskIncludeSubfolders(std::size_t here, std::size_t below) {
    switch (Ask(m_hWnd, messages::SubfoldersQuestion(here, below),
                {{IDYES, messages::kIncludeSubfolders}, {IDNO, messages::kOnlyThisFolder}}, true,
                IDNO, messages::kSubfoldersYesNoCancel)) {
        case IDYES:
            return SubfolderAnswer::Include;
        case IDNO:
            return SubfolderAnswer::OnlyThisFolder;
        default:
            return SubfolderAnswer::Cancel;
    }
}

}  // namespace vexlo
