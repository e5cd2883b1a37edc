#include "app/start_dialog.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/window_library.h"
#include "core/common/shown_text.h"
#include "platform/native.h"
#include "platform/startup.h"

namespace vexlo {
namespace {

// Where the window's library is installed, from the program's folder (app/CMakeLists.txt).
constexpr const char* kWindowLibrary = VEXLO_WINDOW_LIBRARY;

// A name, or the loader's words holding one, as every name is shown.
std::string Shown(const std::string& text, bool isName) {
    const std::wstring wide = NativeCodec().FromEightBit(text);
    const std::optional<std::string> bytes =
        NativeCodec().ToEightBit(isName ? DisplayName(wide) : EscapeControls(wide));
    return bytes ? *bytes : text;
}

void SayWhyNoWindow(const WindowLibrary& library) {
    const std::string path = Shown(library.path, true);
    switch (library.problem) {
        case WindowLibraryProblem::Missing:
            if (library.path.empty()) {
                std::fprintf(stderr,
                             "vexlo: the window's library cannot be found: the "
                             "program's own folder is unknown.\n");
                break;
            }
            std::fprintf(stderr, "vexlo: the window's library is missing: %s (%s).\n", path.c_str(),
                         library.detail.c_str());
            break;
        case WindowLibraryProblem::OthersMayChange:
            std::fprintf(stderr,
                         "vexlo: the window's library is not loaded, other users may change "
                         "it: %s\n",
                         path.c_str());
            break;
        case WindowLibraryProblem::NotLoadable:
        case WindowLibraryProblem::None:
            std::fprintf(stderr, "vexlo: the window's library cannot be loaded: %s\n",
                         Shown(library.detail, false).c_str());
            break;
    }
    std::fprintf(stderr,
                 "Reinstall Vexlo to have its window.\n"
                 "To convert without a window: vexlo convert SOURCE DESTINATION (see vexlo "
                 "--help).\n");
}

}  // namespace

int RunDialog(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(
            stderr,
            "vexlo: no display to open the window on.\n"
            "Start it from a desktop session, or under a virtual display:\n"
            "    xvfb-run vexlo\n"
            "To convert without a window: vexlo convert SOURCE DESTINATION (see vexlo --help).\n");
        return 1;
    }
    // The toolkit comes with the window's library: the command line never loads it.
    const WindowLibrary library = LoadWindowLibrary(kWindowLibrary);
    if (!library.entry) {
        SayWhyNoWindow(library);
        return 1;
    }
    return library.entry(argc, argv);
}

}  // namespace vexlo
