// The converter log's text: ffmpeg writes UTF-8, but a log may hold any bytes.
#pragma once

#include <cstddef>
#include <string>

namespace vexlo {

// Appends the characters of `bytes` to `out`. A byte that is not part of a valid UTF-8
// sequence (overlong forms and surrogates included) stands for the character of the same
// value, so that nothing of the log is lost.
void DecodeLogBytes(const char* bytes, std::size_t count, std::wstring& out);

// How many bytes at the end of `bytes` are the valid start of an unfinished UTF-8 sequence.
std::size_t UnfinishedUtf8Tail(const std::string& bytes);

}  // namespace vexlo
