// Text that names a file or comes from a converter, made safe to show a person: a name may
// hold any character but "/" (or anything at all on Windows), and a terminal acts on some
// of them. An escape sequence in a name must not retitle, clear or colour the terminal, a
// line break in a name must not start a line that seems to be the program's own, and a
// byte that is not text must stay visible as that byte.
#pragma once

#include <string>
#include <string_view>

namespace vexlo {

// The name as is when every character of it shows as itself; otherwise between double
// quotes, with C escapes for what would act or not show (\n, \t, \x1b, \u202e), the bytes
// of a Linux name that are not UTF-8 as \xff, and "\\" and "\"" for the quote's own
// characters, as git and ls show such names. So a shown name is always one line, and two
// names never show alike.
std::wstring DisplayName(std::wstring_view name);

// Text with each character that a terminal would act on (besides line feed and tab) or
// that would reorder what is shown written as its escape, as DisplayName writes it.
std::wstring EscapeControls(std::wstring_view text);

}  // namespace vexlo
