// What the command-line mode needs of the terminal and the session it runs in.
// One implementation per platform (terminal_posix.cpp, terminal_win32.cpp).
#pragma once

namespace vexlo::terminal {

// Whether standard output is a terminal, where a progress line can be rewritten in place.
bool StdoutIsTerminal();

// From now on, the requests to stop the program (Ctrl-C, a termination request, a closed
// terminal, a closed output pipe) only set the flag that Interrupted() reads, so that a
// run can be stopped and cleaned up.
void CatchInterrupts();
bool Interrupted();

// Whether there is a desktop session to open a window on.
bool HasDisplay();

}  // namespace vexlo::terminal
