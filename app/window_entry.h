// The one function of the window's library (app/window/), which `vexlo` loads only when it
// opens the window: the command line then maps nothing of the toolkit. Its arguments are
// the program's own; it returns the program's exit status.
#pragma once

extern "C" int vexlo_window_main(int argc, char** argv);

namespace vexlo {

using WindowEntry = decltype(&vexlo_window_main);
inline constexpr const char* kWindowEntryName = "vexlo_window_main";

}  // namespace vexlo
