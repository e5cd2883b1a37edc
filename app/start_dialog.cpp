#include "app/start_dialog.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/window_library.h"
#include "core/common/messages.h"
#include "platform/native.h"
#include "platform/startup.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

// Where the window's library is installed, from the program's folder (app/CMakeLists.txt).
constexpr const char* kWindowLibrary = VEXLO_WINDOW_LIBRARY;

void SayWhyNoWindow(const WindowLibrary& library) {
    const std::wstring path = NativeCodec().FromEightBit(library.path);
    const std::wstring detail = NativeCodec().FromEightBit(library.detail);
    switch (library.problem) {
        case WindowLibraryProblem::Missing:
            WriteText(stderr, library.path.empty() ? messages::kWindowLibraryNoFolder
                                                   : messages::WindowLibraryMissing(path, detail));
            break;
        case WindowLibraryProblem::OthersMayChange:
            WriteText(stderr, messages::WindowLibraryOthersMayChange(path));
            break;
        case WindowLibraryProblem::NotLoadable:
        case WindowLibraryProblem::None:
            WriteText(stderr, messages::WindowLibraryNotLoadable(detail));
            break;
    }
    WriteText(stderr, messages::kWindowLibraryHint);
}

}  // namespace

int RunDialog(int argc, char** argv) {
    if (!HasDisplay()) {
        WriteText(stderr, messages::kNoDisplay);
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
