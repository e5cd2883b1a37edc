/*
 * Builds the converter script's text from the job's paths and rate, and recognises an existing
 * file of the same shape. Each file path goes through AsFfmpegFileArgument and then QuotePath;
 * Format then substitutes the results into kScriptTemplate in order. A path the dialect cannot
 * quote stops the build with a ScriptRefusal. LooksLikeOwnScript checks for the template's fixed
 * parts.
 */
#include "core/convert/converter_script.h"

#include <cstddef>
#include <vector>

namespace vexlo {
namespace {

// printf-style %s and %d over a wide template, enough for the script template.
struct FormatArg {
    const std::wstring* text = nullptr;
    std::int32_t number = 0;
};

std::wstring Format(const wchar_t* pattern, const std::vector<FormatArg>& args) {
    std::wstring out;
    std::size_t next = 0;
    for (const wchar_t* p = pattern; *p != L'\0'; ++p) {
        // Arguments are used in order. A %s or %d with no argument left, or any other % sequence,
        // is copied as written. The ++p below skips the conversion letter.
        if (*p == L'%' && (p[1] == L's' || p[1] == L'd') && next < args.size()) {
            const auto& arg = args[next++];
            out += p[1] == L's' ? *arg.text : std::to_wstring(arg.number);
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

std::optional<std::wstring> QuotePath(const std::wstring& path, ScriptDialect dialect) {
    std::wstring quoted = L"\"";
    for (wchar_t c : path) {
        if (dialect == ScriptDialect::Batch) {
            // Inside double quotes the command interpreter only expands %; a double quote
            // or a line break would end the quoted name early.
            if (c == L'"' || c < 0x20) return std::nullopt;
            // Doubling keeps the percent sign from starting an expansion: 50%.ts becomes
            // "50%%.ts".
            if (c == L'%') quoted += L'%';
        } else {
            // These four keep their meaning inside shell double quotes, so each gets a backslash:
            // a$b becomes "a\$b".
            if (c == L'\\' || c == L'"' || c == L'$' || c == L'`') quoted += L'\\';
        }
        quoted += c;
    }
    quoted += L'"';
    return quoted;
}

std::wstring AsFfmpegFileArgument(const std::wstring& path, HostStyle style) {
    if (style.dialect == ScriptDialect::Shell) return L"file:" + path;
    const std::wstring here = std::wstring(L".") + style.separator;
    // Only a leading dash matters: with a backslash separator, -x.ts becomes .\-x.ts.
    if (!path.empty() && path.front() == L'-') return here + path;
    return path;
}

bool HasSequencePattern(const std::wstring& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != L'%') continue;
        std::size_t k = i + 1;
        // A doubled percent is skipped as a pair, so %%d is not a pattern while %03d is.
        if (k < path.size() && path[k] == L'%') {
            i = k;
            continue;
        }
        while (k < path.size() && path[k] >= L'0' && path[k] <= L'9') ++k;
        if (k < path.size() && path[k] == L'd') return true;
    }
    return false;
}

std::variant<std::wstring, ScriptRefusal> BuildScriptText(const ScriptInputs& in, HostStyle style) {
    std::vector<std::wstring> quoted;
    const std::wstring raw[] = {in.ffmpegPath, AsFfmpegFileArgument(in.source, style),
                                AsFfmpegFileArgument(in.destination, style), in.logPath};
    const std::wstring* original[] = {&in.ffmpegPath, &in.source, &in.destination, &in.logPath};
    for (std::size_t i = 0; i < 4; ++i) {
        auto q = QuotePath(raw[i], style.dialect);
        // Reports the path as given, not its prefixed form.
        if (!q) return ScriptRefusal{*original[i]};
        quoted.push_back(std::move(*q));
    }
    // The prefix goes outside the quotes, so ffmpeg reads it as a separate option.
    if (in.outputMade) quoted[2] = L"-truncate 0 " + quoted[2];
    // The template brings its own quotes around the log path.
    std::wstring logInside = quoted[3].substr(1, quoted[3].size() - 2);
    // The rate fills three places: bitrate, vbv-maxrate and muxrate.
    return Format(kScriptTemplate, {{&quoted[0]},
                                    {&quoted[1]},
                                    {nullptr, in.rateKbps},
                                    {nullptr, in.rateKbps},
                                    {nullptr, in.rateKbps},
                                    {&quoted[2]},
                                    {&logInside}});
}

bool LooksLikeOwnScript(const std::string& bytes) {
    const std::string tail = "\nexit\n";
    if (bytes.size() < tail.size() ||
        bytes.compare(bytes.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    const std::string line = bytes.substr(0, bytes.size() - tail.size());
    // The file must be a single line with a quoted start and end, contain both fixed template
    // parts, and end in the exact exit tail.
    return !line.empty() && line.find('\n') == std::string::npos && line.front() == '"' &&
           line.find(" -x264opts bitrate=") != std::string::npos &&
           line.find(" -vcodec libx264 -acodec mp2 -f mpegts -muxrate ") != std::string::npos &&
           line.back() == '"';
}

}  // namespace vexlo
