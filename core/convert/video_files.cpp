/*
 * Tells a video by its name: IsVideoName lowers the text after the last point and looks it up in
 * the fixed list that VideoExtensions builds once.
 */
#include "core/convert/video_files.h"

#include <algorithm>
#include <cwctype>

namespace vexlo {

const std::vector<std::wstring>& VideoExtensions() {
    static const std::vector<std::wstring> kExtensions = {
        L"avi", L"mp4", L"mkv", L"mov", L"m4v", L"mpg",  L"mpeg", L"mpe",
        L"m2v", L"wmv", L"asf", L"flv", L"f4v", L"webm", L"m2ts", L"mts",
        L"3gp", L"3g2", L"ogv", L"vob", L"dv",  L"mxf",  L"divx", L"rmvb"};
    return kExtensions;
}

bool IsVideoName(std::wstring_view name) {
    const std::size_t dot = name.rfind(L'.');
    // No point, or only a leading one as in ".mp4", leaves no extension.
    if (dot == std::wstring_view::npos || dot == 0) return false;
    std::wstring extension(name.substr(dot + 1));
    // Lowered so that "CLIP.MP4" matches the lower-case list.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    const auto& known = VideoExtensions();
    return std::find(known.begin(), known.end(), extension) != known.end();
}

}  // namespace vexlo
