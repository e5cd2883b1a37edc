// How the dialog's controls follow its size, for every front end: the window opens at the
// template's size, or smaller when the screen's work area is, and the user may resize it.
// The log pane takes the room; the boxes widen; what sits right of them or below the pane
// moves with the right or bottom edge.
#pragma once

#include <algorithm>

#include "core/dialog/dialog_template.h"

namespace vexlo {

// The least the dialog may become, in dialog units: the boxes keep room for a name and
// the pane for a few lines.
inline constexpr int kMinDialogWidthDu = 260;
inline constexpr int kMinDialogHeightDu = 155;

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PixelSize {
    int width = 0;
    int height = 0;
};

// Which edges of a control follow the window's right and bottom edges.
struct Anchor {
    bool moveX = false;  // keeps its distance from the right edge
    bool moveY = false;  // keeps its distance from the bottom edge
    bool growX = false;  // widens as the window does
    bool growY = false;  // grows taller as the window does
};

constexpr Anchor AnchorOf(int id) {
    switch (id) {
        case IDOK:
        case IDCANCEL:
        case IDC_QUEUE_REMOVE:
        case IDC_OPEN_FOLDER:
            return {true, true, false, false};
        case IDC_QUEUE_FILES:
            return {false, true, true, false};
        case IDC_EDIT_SOURCE:
        case IDC_EDIT_DEST:
            return {false, false, true, false};
        case IDC_BROWSE_SOURCE:
        case IDC_BROWSE_DEST:
        case IDC_BROWSE_FOLDER:
        case IDC_BITRATE:
        case IDC_STATIC:
            return {true, false, false, false};
        case IDC_LOG:
            return {false, false, true, true};
        case IDC_PROGRESS:
        case IDC_STATUS:
            return {false, true, true, false};
        default:
            return {};
    }
}

// A control's place when the window is `dx` wider and `dy` taller than at the template's
// size (negative when smaller), from its place at the template's size.
constexpr PixelRect Follow(const PixelRect& atTemplateSize, int id, int dx, int dy) {
    const Anchor anchor = AnchorOf(id);
    PixelRect r = atTemplateSize;
    if (anchor.moveX) r.x += dx;
    if (anchor.moveY) r.y += dy;
    if (anchor.growX) r.width = std::max(0, r.width + dx);
    if (anchor.growY) r.height = std::max(0, r.height + dy);
    return r;
}

// The size the window opens with: the template's, but never larger than the work area.
constexpr PixelSize OpeningSize(PixelSize wanted, PixelSize workArea) {
    return {std::min(wanted.width, workArea.width), std::min(wanted.height, workArea.height)};
}

}  // namespace vexlo
