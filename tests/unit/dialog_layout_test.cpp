// The dialog's controls at any size a user may give the window, in both windows' units.
#include "core/dialog/dialog_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace vexlo {
namespace {

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The closed drop-down list is as tall as an edit box; its template height is the open list's.
PixelRect Closed(const ControlTemplate& c, const DialogUnits& units) {
    return {units.X(c.x), units.Y(c.y), units.X(c.width),
            units.Y(c.kind == ControlKind::ComboBox || c.kind == ControlKind::DropList ? 14
                                                                                       : c.height)};
}

struct Size {
    const char* name;
    int widthDu;
    int heightDu;
};

// From the least size to a large one, at small and large fonts: every control lies inside
// the window with a size of its own, and none covers another. The labels are as wide as
// the template makes them, wider than their texts, so they are held to the same rule.
TEST(DialogLayout, EveryControlStaysInsideAndApartAtEverySize) {
    for (const DialogUnits units : {DialogUnits{6, 13}, DialogUnits{7, 16}, DialogUnits{14, 32}}) {
        const PixelSize atTemplate{units.X(kDialogWidthDu), units.Y(kDialogHeightDu)};
        for (const Size size :
             {Size{"least", kMinDialogWidthDu, kMinDialogHeightDu},
              Size{"template", kDialogWidthDu, kDialogHeightDu},
              Size{"wide and low", 600, kMinDialogHeightDu}, Size{"large", 700, 500}}) {
            const PixelSize window{units.X(size.widthDu), units.Y(size.heightDu)};
            const int dx = window.width - atTemplate.width;
            const int dy = window.height - atTemplate.height;
            std::vector<PixelRect> placed;
            for (const ControlTemplate& c : kDialogControls) {
                const PixelRect r = Follow(Closed(c, units), c.id, dx, dy);
                SCOPED_TRACE(std::string(size.name) + ", control " + std::to_string(c.id));
                EXPECT_GE(r.x, 0);
                EXPECT_GE(r.y, 0);
                EXPECT_GT(r.width, 0);
                EXPECT_GT(r.height, 0);
                EXPECT_LE(r.x + r.width, window.width);
                EXPECT_LE(r.y + r.height, window.height);
                for (const PixelRect& other : placed) EXPECT_FALSE(Overlap(r, other));
                placed.push_back(r);
            }
        }
    }
}

// The pane takes the room a larger window gives; the buttons keep to the corner.
TEST(DialogLayout, ThePaneTakesTheRoomAndTheButtonsKeepToTheCorner) {
    const PixelRect pane{10, 100, 500, 200};
    EXPECT_EQ(Follow(pane, IDC_LOG, 40, 30).width, 540);
    EXPECT_EQ(Follow(pane, IDC_LOG, 40, 30).height, 230);
    const PixelRect quit = Follow(PixelRect{400, 350, 80, 24}, IDCANCEL, 40, 30);
    EXPECT_EQ(quit.x, 440);
    EXPECT_EQ(quit.y, 380);
    EXPECT_EQ(quit.width, 80);
}

// The window never opens larger than the work area, and never larger than the template.
TEST(DialogLayout, TheWindowOpensWithinTheWorkArea) {
    const PixelSize wanted{1120, 722};
    EXPECT_EQ(OpeningSize(wanted, {1024, 728}).width, 1024);
    EXPECT_EQ(OpeningSize(wanted, {1024, 728}).height, 722);
    EXPECT_EQ(OpeningSize(wanted, {1920, 1040}).width, 1120);
    EXPECT_EQ(OpeningSize(wanted, {800, 560}).height, 560);
}

}  // namespace
}  // namespace vexlo
