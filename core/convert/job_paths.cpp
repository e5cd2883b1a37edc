#include "core/convert/job_paths.h"

#include <algorithm>
#include <cstdint>

#include "core/common/utf8.h"

namespace vexlo {
namespace {

// The longest name a folder holds on the usual file systems: 255 bytes on Linux, 255
// UTF-16 units on Windows. A name's UTF-8 bytes are never fewer than either count.
constexpr std::size_t kLongestName = 255;

bool FitsAsName(std::wstring_view name) { return NameBytes(name).size() <= kLongestName; }

// The same for every run (a run killed outright leaves its partial output for the next one
// into that destination to find), and different for names that share their beginning.
std::wstring NameHash(std::wstring_view name) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const wchar_t c : name) {
        hash ^= static_cast<std::uint32_t>(c);
        hash *= 1099511628211ULL;
    }
    std::wstring text(16, L'0');
    for (std::size_t i = 16; i-- > 0; hash >>= 4) text[i] = L"0123456789abcdef"[hash & 0xF];
    return text;
}

}  // namespace

std::optional<std::int32_t> RateForSelection(int selection) {
    if (selection < 0 || static_cast<std::size_t>(selection) >= BITRATE_KBPS.size()) {
        return std::nullopt;
    }
    return BITRATE_KBPS[static_cast<std::size_t>(selection)].kbps;
}

std::optional<int> SelectionForRate(std::int32_t kbps) {
    for (std::size_t i = 0; i < BITRATE_KBPS.size(); ++i) {
        if (BITRATE_KBPS[i].kbps == kbps) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::wstring DirectoryPart(const std::wstring& path, HostStyle style) {
    const auto last = path.rfind(style.separator);
    if (last == std::wstring::npos) return {};
    if (last == 0) {
        return style.rootNamesDirectory ? std::wstring(1, style.separator) : std::wstring();
    }
    return path.substr(0, last);
}

std::wstring NamePart(const std::wstring& path, HostStyle style) {
    const auto last = path.rfind(style.separator);
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

std::wstring TsPathBeside(const std::wstring& source, HostStyle style) {
    const std::size_t nameStart = source.size() - NamePart(source, style).size();
    const auto dot = source.rfind(L'.');
    // A leading point names a hidden file, not an extension.
    const bool hasExtension = dot != std::wstring::npos && dot > nameStart;
    return source.substr(0, hasExtension ? dot : source.size()) + L".ts";
}

JobPaths FormJobPaths(const std::wstring& sourceText, const std::wstring& destinationText,
                      const std::wstring& startDir, HostStyle style) {
    const std::wstring sep(1, style.separator);
    JobPaths job;
    job.source = sourceText;
    job.destination = destinationText;

    job.workDirectory = DirectoryPart(destinationText, style);
    if (job.workDirectory.empty()) {
        job.workDirectory = DirectoryPart(sourceText, style);
        job.destination = DirectoryPart(sourceText, style) + sep + destinationText;
    }
    if (job.workDirectory.empty()) {
        job.workDirectory = startDir;
        job.destination = startDir + sep + destinationText;
    }
    job.scriptPath = job.workDirectory + sep + kScriptName;
    job.logPath = job.workDirectory + sep + kLogName;
    return job;
}

std::wstring PartialOutputPath(const std::wstring& destination, HostStyle style) {
    const std::wstring name = NamePart(destination, style);
    // The folder as written, its separator included (DirectoryPart drops it).
    const std::wstring folder = destination.substr(0, destination.size() - name.size());
    std::wstring partial = L"." + name + kPartialSuffix;
    if (FitsAsName(partial)) return folder + partial;
    // A destination named near the limit: the beginning of its name and a mark of the whole.
    const std::wstring mark = L"~" + NameHash(name) + kPartialSuffix;
    std::size_t kept = std::min(name.size(), kLongestName);
    do {
        partial = L"." + name.substr(0, kept) + mark;
    } while (!FitsAsName(partial) && kept-- > 0);
    // Never half of a UTF-16 pair, which no name may end with.
    if (kept > 0 && name[kept - 1] >= 0xD800 && name[kept - 1] < 0xDC00) {
        partial = L"." + name.substr(0, kept - 1) + mark;
    }
    return folder + partial;
}

void PlaceRunFilesIn(JobPaths& job, const std::wstring& directory, HostStyle style) {
    const std::wstring sep(1, style.separator);
    job.workDirectory = directory;
    job.scriptPath = directory + sep + kScriptName;
    job.logPath = directory + sep + kLogName;
}

}  // namespace vexlo
