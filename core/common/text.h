// Text helpers with the edge behaviour the dialog's logic was written against: substrings
// never fail past the end, and only the letters a to z have cases.
#pragma once

#include <string>
#include <string_view>

namespace vexlo {

// At most `count` characters from `start`; empty when `start` is at or past the end.
std::wstring Mid(std::wstring_view text, std::size_t start, std::size_t count);

// The last `count` characters, or the whole text when it is shorter.
std::wstring Right(std::wstring_view text, std::size_t count);

// Upper-cases the letters a to z and no other character.
std::wstring UpperAscii(std::wstring text);

// The destination rule shared by the input watch and the save chooser: the last three
// characters, upper-cased, are ".TS".
bool HasTsExtension(std::wstring_view path);

// What the converter script's shell said of its own, without the "NAME: LINE: " it puts
// first (NAME is the shell's or the script's name, one word, which varies with the shell);
// empty when `line` is not in that shape, as none of ffmpeg's is.
std::wstring ShellWords(std::wstring_view line);

}  // namespace vexlo
