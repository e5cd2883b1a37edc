// The terminal as the command-line mode needs it: whether a person watches a stream, text
// in the terminal's own encoding, the program's arguments as text, and the interrupt a
// person gives with Ctrl-C. One implementation per platform (terminal_posix.cpp,
// terminal_win32.cpp).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vexlo {

// True for a terminal or console, false for a pipe or a file.
bool IsInteractive(std::FILE* stream);

// Writes the text and flushes: a console gets it as Unicode, a pipe or a file as bytes
// (UTF-8 on Windows, the names' own encoding on Linux).
void WriteText(std::FILE* stream, std::wstring_view text);
// The text and a line break, as WriteText writes them.
inline void WriteLine(std::FILE* stream, std::wstring_view text) {
    WriteText(stream, std::wstring(text) + L"\n");
}
// Writes the bytes as they are and flushes (the JSON events, in UTF-8 already).
void WriteBytes(std::FILE* stream, std::string_view bytes);

// The system's words for the first write to standard output that failed (a full disk),
// empty while every one went through. A closed pipe is not counted: it stops the program
// as an interrupt does. The conversions are not stopped for it: their files are whole.
std::wstring StandardOutputError();

// One argument of main as text. On Windows the program's entry hands them over in WTF-8,
// so that every name the system allows comes through.
std::wstring ArgumentText(std::string_view argument);
// The other way: a wide argument of the system's entry (wmain) as the bytes main hands on.
std::string ArgumentBytes(std::wstring_view argument);

// From now on the requests to stop the program (Ctrl-C, a termination request, a closed
// terminal, a closed output pipe) only set Interrupted(); the program stops its work itself
// and then calls InterruptHandled(), which on Windows lets a closing console wait for that.
// On POSIX the converters are killed at the request itself: a stop from an engine (TERM,
// then KILL shortly after) leaves none running on.
void CatchInterrupts();
bool Interrupted();
void InterruptHandled();
// Readable from the first caught request on, for a wait to wake on at once; -1 before
// CatchInterrupts() and where the system has none.
int InterruptDescriptor();
// The same for Windows: an event set at the first caught request; null elsewhere, and
// before CatchInterrupts().
void* InterruptEvent();

// Whether the terminal takes the escape sequences that move the cursor and clear lines,
// switching them on where a console must be asked (Windows); false for a pipe or a file.
bool EnableCursorMoves(std::FILE* stream);

// The terminal's or console's width in columns; 0 when it is not known (a pipe, a file).
int TerminalColumns(std::FILE* stream);

}  // namespace vexlo
