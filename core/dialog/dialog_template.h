// The main dialog's template: every control with its id, text (from the message table) and
// place in dialog units, in template order, which is also the tab order. Each front end
// builds its window from it.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "core/common/messages.h"
#include "core/common/version.h"
#include "core/dialog/control_ids.h"

namespace vexlo {

// ComboBox: a list with a field to type in; DropList: a list to choose from only.
enum class ControlKind {
    PushButton,
    DefaultButton,
    Label,
    Edit,
    LogPane,
    Progress,
    ComboBox,
    DropList
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    const wchar_t* text;
    int x, y, width, height;
    bool tabStop;
    bool startsDisabled;
};

inline constexpr int kDialogWidthDu = 320;
inline constexpr int kDialogHeightDu = 222;
// The caption that the dialog shows once initialised: the name and the version.
inline std::wstring DialogCaption() { return std::wstring(L"Vexlo ") + kVersionWide; }

inline constexpr std::array<ControlTemplate, 17> kDialogControls{{
    {IDOK, ControlKind::PushButton, messages::kConvertCaption, 209, 202, 50, 14, true, true},
    {IDCANCEL, ControlKind::DefaultButton, messages::kQuitCaption, 263, 202, 50, 14, true, false},
    {IDC_STATIC_SOURCE, ControlKind::Label, messages::kSourceLabel, 7, 4, 84, 8, false, false},
    {IDC_EDIT_SOURCE, ControlKind::Edit, L"", 6, 15, 182, 14, true, false},
    {IDC_STATIC_DEST, ControlKind::Label, messages::kDestinationLabel, 7, 33, 122, 8, false, false},
    {IDC_EDIT_DEST, ControlKind::Edit, L"", 5, 44, 183, 14, true, false},
    {IDC_BROWSE_SOURCE, ControlKind::PushButton, messages::kBrowseCaption, 191, 14, 18, 15, true,
     false},
    // A folder whose videos are queued, where the source row leaves room.
    {IDC_BROWSE_FOLDER, ControlKind::PushButton, messages::kBrowseFolderCaption, 218, 14, 50, 15,
     true, false},
    {IDC_BROWSE_DEST, ControlKind::PushButton, messages::kBrowseCaption, 191, 43, 18, 15, true,
     false},
    {IDC_LOG, ControlKind::LogPane, L"", 5, 66, 308, 107, true, false},
    {IDC_PROGRESS, ControlKind::Progress, L"", 6, 175, 306, 11, false, false},
    {IDC_STATUS, ControlKind::Label, L"", 7, 186, 305, 8, false, false},
    // The height includes the opened list; the closed box is as tall as an edit field.
    {IDC_BITRATE, ControlKind::ComboBox, L"", 218, 44, 93, 30, true, false},
    {IDC_STATIC, ControlKind::Label, messages::kBitRateLabel, 219, 33, 29, 8, false, false},
    // Usable while files are queued: the list names them, Remove takes the chosen one out.
    {IDC_QUEUE_FILES, ControlKind::DropList, L"", 6, 203, 110, 60, true, true},
    {IDC_QUEUE_REMOVE, ControlKind::PushButton, messages::kQueueRemoveCaption, 119, 202, 33, 14,
     true, true},
    // Usable once a run has converted.
    {IDC_OPEN_FOLDER, ControlKind::PushButton, messages::kOpenFolderCaption, 155, 202, 50, 14, true,
     true},
}};

// The accessible name for a control id, or nullptr when its label or text names it. The
// edit boxes and the bit-rate list are named by their labels (kControlLabels).
inline constexpr const wchar_t* AccessibleName(int id) {
    switch (id) {
        case IDC_BROWSE_SOURCE:
            return messages::kAccessibleBrowseSource;
        case IDC_BROWSE_DEST:
            return messages::kAccessibleBrowseDest;
        case IDC_BROWSE_FOLDER:
            return messages::kAccessibleBrowseFolder;
        case IDC_LOG:
            return messages::kAccessibleLog;
        case IDC_PROGRESS:
            return messages::kAccessibleProgress;
        case IDC_QUEUE_FILES:
            return messages::kAccessibleQueueFiles;
        case IDC_QUEUE_REMOVE:
            return messages::kAccessibleQueueRemove;
        case IDC_OPEN_FOLDER:
            return messages::kAccessibleOpenFolder;
        default:
            return nullptr;
    }
}

// Each labelled control and the index in kDialogControls of the label that names it.
struct ControlLabel {
    int control;
    std::size_t label;
};
inline constexpr std::array<ControlLabel, 3> kControlLabels{{
    {IDC_EDIT_SOURCE, 2},
    {IDC_EDIT_DEST, 4},
    {IDC_BITRATE, 13},
}};
static_assert([] {
    for (const ControlLabel& pair : kControlLabels) {
        if (kDialogControls[pair.label].kind != ControlKind::Label) return false;
    }
    return true;
}());

// Dialog units to pixels for a font: a horizontal unit is a quarter of the average
// character width, a vertical unit an eighth of the character height; rounded as the
// platform's MulDiv rounds.
struct DialogUnits {
    int averageCharWidth;
    int charHeight;

    int X(int du) const { return MulDiv(du, averageCharWidth, 4); }
    int Y(int du) const { return MulDiv(du, charHeight, 8); }

    static int MulDiv(int value, int numerator, int denominator) {
        const long long product = static_cast<long long>(value) * numerator;
        const long long half = denominator / 2;
        return static_cast<int>(product >= 0 ? (product + half) / denominator
                                             : (product - half) / denominator);
    }
};

// The average width the way the platform measures it: the 52 letters' width over 26,
// then halved and rounded up.
inline int AverageCharWidth(int widthOf52Letters) { return (widthOf52Letters / 26 + 1) / 2; }

}  // namespace vexlo
