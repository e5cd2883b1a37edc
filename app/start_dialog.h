#pragma once

namespace vexlo {

// Records the start-up directory, runs the main dialog modally and returns when it has
// closed. A conversion still running then goes on, and its files stay.
// `file`, when given, is opened as the source (the destination beside it).
int RunDialog(int argc, char** argv, const char* file);

}  // namespace vexlo
