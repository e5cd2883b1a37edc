#include "core/convert/job_paths.h"

namespace vexlo {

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

std::wstring TsPathBeside(const std::wstring& source, HostStyle style) {
    const auto last = source.rfind(style.separator);
    const std::size_t nameStart = last == std::wstring::npos ? 0 : last + 1;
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
    const auto last = destination.rfind(style.separator);
    const std::size_t nameStart = last == std::wstring::npos ? 0 : last + 1;
    return destination.substr(0, nameStart) + L"." + destination.substr(nameStart) + kPartialSuffix;
}

void PlaceRunFilesIn(JobPaths& job, const std::wstring& directory, HostStyle style) {
    const std::wstring sep(1, style.separator);
    job.workDirectory = directory;
    job.scriptPath = directory + sep + kScriptName;
    job.logPath = directory + sep + kLogName;
}

}  // namespace vexlo
