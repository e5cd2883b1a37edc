// Whether a file that a run would truncate and delete may go that way: only an empty
// file, or one this program or ffmpeg wrote, loses nothing of the user's; and only a
// plain file of the user's own that no one else may write, so that no one else can
// have put it there or change it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/files.h"

namespace vexlo {

enum class ReplacedFile { ConverterLog, ConverterScript };

// How much of a file's head the decision reads.
inline constexpr std::size_t kReplaceHeadLimit = 4096;

// Decides from what the file's head says (read with kReplaceHeadLimit).
bool MayReplace(const FileHead& head, ReplacedFile kind);

// A destination that holds a conversion already, the one rule of the window's question,
// the queue's and the command line's --skip-existing: a plain file with something in it,
// also where a link leads. An empty file was only made, never written (a conversion
// stopped before ffmpeg opened it); a link that leads nowhere or to an empty file, a
// folder, a device or a pipe holds none (a conversion writes where the link leads, or
// into the device or the pipe, or is refused).
bool HoldsFinishedFile(FileSystem& files, const std::wstring& destination);
// A finished file there that is the user's own (the name itself: a plain file or a link the
// user made): what a run asks about, or skips, as an earlier conversion of the user's.
// Another user's file or link under that name, in a folder others may write in, is no
// conversion of the user's: it is refused at its turn, never passed over as done.
bool HoldsUsersFinishedFile(FileSystem& files, const std::wstring& destination);

}  // namespace vexlo
