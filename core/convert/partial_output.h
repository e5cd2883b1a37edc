// Where a run that keeps its output unfinished until it converted (the command line's) has
// ffmpeg write: a hidden name beside the destination, marked as this program's, put in the
// destination's place only once the conversion has ended well. A run stopped, failed or
// killed outright never leaves a cut-short file under the destination's name.
#pragma once

#include <string>

#include "platform/host_style.h"

namespace vexlo {

inline constexpr const wchar_t* kPartialSuffix = L".vexlo-part";
inline constexpr const wchar_t* kSetAsideSuffix = L".vexlo-old";

// ".NAME.ts.vexlo-part" in the destination's folder; a name near the file systems' limit
// keeps its beginning and a mark of the whole name instead.
std::wstring PartialOutputPath(const std::wstring& destination, HostStyle style);

// Where a run that writes its destination in place keeps the file it replaces until the
// conversion has ended: ".NAME.ts.vexlo-old" beside it, formed as the partial output's name
// is. The same for every run into that destination, and never another destination's.
std::wstring SetAsidePath(const std::wstring& destination, HostStyle style);

}  // namespace vexlo
