// The converter script: one ffmpeg command line with its standard error sent to the
// converter log, then "exit". File names in it are data: each is quoted so that the
// interpreter hands ffmpeg exactly the name the job paths formed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/host_style.h"

namespace vexlo {

inline constexpr const wchar_t* kScriptTemplate =
    L"%s -i %s -x264opts bitrate=%d:vbv-maxrate=%d:vbv-bufsize=166 -vcodec libx264 "
    L"-acodec mp2 -f mpegts -muxrate %dK -y %s 2> \"%s\"\nexit\n";

// The path between double quotes, escaped for the dialect; empty when the dialect cannot
// carry it faithfully (a double quote or a control character in a batch file).
std::optional<std::wstring> QuotePath(const std::wstring& path, ScriptDialect dialect);

// Inside the quotes the interpreter strips its escapes; this is what it gives ffmpeg back.
// In the shell's dialect every name goes to ffmpeg through its file protocol ("file:"
// followed by the name), so that no name is read as an option, as another protocol
// ("udp:x", "concat:a|b", "subfile,,start,0,,:x") or as anything but that one file. In
// the batch dialect a name that ffmpeg would read as an option ("-x.ts") gets the
// current-directory prefix, which names the same file.
std::wstring AsFfmpegFileArgument(const std::wstring& path, HostStyle style);

// Whether ffmpeg's image reader would take the name as a pattern for a numbered
// sequence of files ("%d", "%03d"; "%%" stands for a plain percent sign) and read
// other files than the one named.
bool HasSequencePattern(const std::wstring& path);

struct ScriptRefusal {
    std::wstring path;  // the path that cannot be written into the script
};

struct ScriptInputs {
    std::int32_t rateKbps = 0;
    std::wstring ffmpegPath;
    std::wstring source;
    std::wstring destination;
    std::wstring logPath;
    // ffmpeg writes into the empty file the run made for it (the partial output), which it
    // opens as it is instead of making it anew: on Windows that file is hidden, and the
    // system refuses to replace a hidden file.
    bool outputMade = false;
};

std::variant<std::wstring, ScriptRefusal> BuildScriptText(const ScriptInputs& inputs,
                                                          HostStyle style);

// Whether a file's first bytes are a converter script of this program's own form, so
// that replacing it loses nothing of the user's.
bool LooksLikeOwnScript(const std::string& bytes);

}  // namespace vexlo
