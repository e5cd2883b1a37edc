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
    if (!head.readable) return false;
    if (head.size == 0) return true;
    if (kind == ReplacedFile::ConverterScript) {
        return head.size <= kReplaceHeadLimit && LooksLikeOwnScript(head.bytes);
    }
    return head.bytes.starts_with(kFfmpegBanner);
}

}  // namespace vexlo
