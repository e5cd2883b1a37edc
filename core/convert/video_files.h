// The files people convert: video containers and camera formats, by the extension of
// their names. A ".ts" is not one of them: the converted files are .ts, and taking them in
// again would have them written over by their own conversion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexlo {

// The extensions without their dot, in lower case.
const std::vector<std::wstring>& VideoExtensions();

// Whether the name ends in one of them, in any case ("CLIP.MP4").
bool IsVideoName(std::wstring_view name);

}  // namespace vexlo
