// What `convert` and `watch` read alike from their arguments (command_line.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vexlo {

// A path as given: Windows takes a slash for a separator as well as a backslash, and the
// dialog's logic knows only the backslash, so each slash becomes one there.
std::wstring PathArgument(const std::string& bytes);

// --out-dir names a directory to fill: a missing one is made, with its parents, and the
// user told unless `quiet`; a file there is a mistake in the command. The exit status to
// end with, kExitConverted to go on.
int MakeOutDir(const std::wstring& folder, bool quiet);

// A rate in decimal digits alone, and one of those offered.
std::optional<int> RateArgument(const std::string& text, const std::vector<int>& offered);

}  // namespace vexlo
