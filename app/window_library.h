// Finding and loading the window's library. It is looked for at one place only, fixed
// relative to the running program's own file as the kernel names it (never through a
// search path, the current folder or the name the program was started by), and loaded
// only when no one but the program's installer, the user or the system may change it or
// any folder above it.
#pragma once

#include <string>

#include "app/window_entry.h"

namespace vexlo {

enum class WindowLibraryProblem {
    None,
    Missing,          // not there, or the program's own file cannot be found
    OthersMayChange,  // the library, or a folder above it, is writable by or owned by another
    NotLoadable,      // the loader refused it, or it has no entry
};

struct WindowLibrary {
    WindowEntry entry = nullptr;
    WindowLibraryProblem problem = WindowLibraryProblem::None;
    std::string path;    // where it was looked for (the folders resolved), as bytes
    std::string detail;  // the system's or the loader's own words, when it gives some
};

// `relative` is the library's path from the program's folder, as installed.
WindowLibrary LoadWindowLibrary(const std::string& relative);

}  // namespace vexlo
