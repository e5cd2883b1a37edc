// Fails the build when the resource script's ids and the dialog's own disagree. The two
// sets share their names, so the script's values are taken first and their macros dropped.
#include <windows.h>

#include <cstddef>
#include <iterator>

#define VEXLO_RESOURCE_SCRIPT_IDS
#include "frontends/win32/resource.h"

namespace {

// The script's values, read while resource.h's macros are still defined, with IDOK and IDCANCEL
// taken from windows.h; the order must match kDialogIds because the check compares entries by
// position.
constexpr int kScriptIds[] = {IDOK,
                              IDCANCEL,
                              IDC_EDIT_SOURCE,
                              IDC_EDIT_DEST,
                              IDC_BROWSE_SOURCE,
                              IDC_BROWSE_DEST,
                              IDC_STATIC_SOURCE,
                              IDC_STATIC_DEST,
                              IDC_LOG,
                              IDC_PROGRESS,
                              IDC_STATUS,
                              IDC_BITRATE,
                              IDC_QUEUE_FILES,
                              IDC_QUEUE_REMOVE,
                              IDC_OPEN_FOLDER,
                              IDC_BROWSE_FOLDER,
                              IDC_STATIC};

}  // namespace

#undef IDOK
#undef IDCANCEL
#undef IDC_EDIT_SOURCE
#undef IDC_EDIT_DEST
#undef IDC_BROWSE_SOURCE
#undef IDC_BROWSE_DEST
#undef IDC_STATIC_SOURCE
#undef IDC_STATIC_DEST
#undef IDC_LOG
#undef IDC_PROGRESS
#undef IDC_STATUS
#undef IDC_BITRATE
#undef IDC_QUEUE_FILES
#undef IDC_QUEUE_REMOVE
#undef IDC_OPEN_FOLDER
#undef IDC_BROWSE_FOLDER
#undef IDC_STATIC

#include "core/dialog/control_ids.h"

namespace {

using namespace vexlo;
// With the macros undefined, the same names now resolve to what control_ids.h provides in vexlo,
// so each entry is the dialog's value for the name at the same place in kScriptIds.
constexpr int kDialogIds[] = {IDOK,
                              IDCANCEL,
                              IDC_EDIT_SOURCE,
                              IDC_EDIT_DEST,
                              IDC_BROWSE_SOURCE,
                              IDC_BROWSE_DEST,
                              IDC_STATIC_SOURCE,
                              IDC_STATIC_DEST,
                              IDC_LOG,
                              IDC_PROGRESS,
                              IDC_STATUS,
                              IDC_BITRATE,
                              IDC_QUEUE_FILES,
                              IDC_QUEUE_REMOVE,
                              IDC_OPEN_FOLDER,
                              IDC_BROWSE_FOLDER,
                              IDC_STATIC};

// Marked constexpr so that static_assert can evaluate it during compilation; an id added to one
// list must be added to the other at the same position.
constexpr bool SameIds() {
    // Lists of different lengths stop the build here, before any pair is compared.
    static_assert(std::size(kScriptIds) == std::size(kDialogIds));
    for (std::size_t i = 0; i < std::size(kScriptIds); ++i) {
        if (kScriptIds[i] != kDialogIds[i]) return false;
    }
    return true;
}
// Any differing value stops compilation with this message, so mismatched ids fail the build
// instead of reaching a running program.
static_assert(SameIds(), "frontends/win32/resource.h and core/dialog/control_ids.h disagree");

}  // namespace
