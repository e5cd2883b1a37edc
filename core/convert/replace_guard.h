// Whether a file that a run would truncate and delete may go that way: only an empty
// file, or one this program or ffmpeg wrote, loses nothing of the user's; and only a
// plain file of the user's own that no one else may write, so that no one else can
// have put it there or change it.
#pragma once

#include <cstddef>

#include "platform/files.h"

namespace vexlo {

enum class ReplacedFile { ConverterLog, ConverterScript };

// How much of a file's head the decision reads.
inline constexpr std::size_t kReplaceHeadLimit = 4096;

// Decides from what the file's head says (read with kReplaceHeadLimit).
bool MayReplace(const FileHead& head, ReplacedFile kind);

}  // namespace vexlo
