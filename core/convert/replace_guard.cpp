#include "core/convert/replace_guard.h"

#include <string_view>

#include "core/convert/converter_script.h"

namespace vexlo {
namespace {

// A converter log begins with ffmpeg's banner line.
constexpr std::string_view kFfmpegBanner = "ffmpeg version ";

}  // namespace

bool MayReplace(const FileHead& head, ReplacedFile kind) {
    if (!head.exists) return true;
    // A file that another user owns or may write could change between the look and the
    // run: never one to reuse, whatever it holds.
    if (!head.readable || !head.regular || !head.ownedByUser || head.othersMayWrite) return false;
    if (head.size == 0) return true;
    if (kind == ReplacedFile::ConverterScript) {
        return head.size <= kReplaceHeadLimit && LooksLikeOwnScript(head.bytes);
    }
    return head.bytes.starts_with(kFfmpegBanner);
}

bool HoldsFinishedFile(FileSystem& files, const std::wstring& destination) {
    const auto existing = files.Stat(destination);
    return existing && existing->regular && existing->size > 0;
}

bool HoldsUsersFinishedFile(FileSystem& files, const std::wstring& destination) {
    return HoldsFinishedFile(files, destination) && files.ReadHead(destination, 0).ownedByUser;
}

}  // namespace vexlo
