#pragma once

namespace vexlo {

// `vexlo convert ...`, `vexlo --help`, `vexlo --version`: converts without a window.
// Exit status 0 when every file converted, 1 when any failed or was refused, 2 for a
// usage error, 130 when interrupted.
// `name` is the program's name in the help; `opensWindow` whether the same program opens
// its window when given no arguments (vexlo does, vexlo-cli.exe has no window).
int RunCommandLine(int argc, char** argv, const char* name = "vexlo", bool opensWindow = true);

// Whether the arguments are a command line: a subcommand, an option, or an argument that
// names no file. Existing files are opened in the window, several as a queue.
bool WantsCommandLine(int argc, char** argv);

}  // namespace vexlo
