#pragma once

namespace vexlo {

// Records the start-up directory, runs the main dialog modally and returns when it has
// closed. A conversion still running then goes on, and its files stay.
// The arguments after the program's name are files to open: one as the source (the
// destination beside it), several as a queue.
int RunDialog(int argc, char** argv);

}  // namespace vexlo
