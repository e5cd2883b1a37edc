#pragma once

namespace vexlo {

// Loads the window's library and runs the main dialog modally in it; returns when it has
// closed. A conversion still running then goes on, and its files stay. Without a display,
// or without a library it may load, it says so and returns 1.
// The arguments after the program's name are files to open: one as the source (the
// destination beside it), several as a queue.
int RunDialog(int argc, char** argv);

}  // namespace vexlo
