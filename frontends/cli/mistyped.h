// A mistyped command or option is answered with the one it was likely meant to be, before
// CLI11, which would only say that an argument was not expected or that a command is
// required.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>

namespace vexlo {

// Edits (a letter added, dropped, changed, or two swapped) from `typed` to `word`, ignoring
// case: how far a mistyped word is from the one it was meant to be.
std::size_t EditsBetween(const std::string& typed, const std::string& word);

// The first argument when it is neither an option nor the one command: said, with the
// command when it is near; true then.
bool RefuseUnknownCommand(int argc, char** argv, const char* name);

// An option that `app` does not take among argv[first] up to argv[last]: said as `where`
// says it, with the option it was likely meant to be; true then. The value of an option
// that takes one is passed over.
bool RefuseUnknownOption(const CLI::App& app, int first, int last, char** argv,
                         const std::wstring& where);

}  // namespace vexlo
