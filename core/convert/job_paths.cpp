/*
 * Splits paths at the host's separator and forms a conversion's paths from them. FormJobPaths
 * takes the work directory from the destination's folder, else the source's, else the start-up
 * directory, and puts the script and log there. PlaceRunFilesIn later moves just those two.
 */
#include "core/convert/job_paths.h"

namespace vexlo {

std::wstring DirectoryPart(const std::wstring& path, HostStyle style) {
    const auto last = path.rfind(style.separator);
    if (last == std::wstring::npos) return {};
    if (last == 0) {
        // With '/' as separator, "/a.ts" gives "/" when rootNamesDirectory is set, and the empty
        // text otherwise.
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
    // A bare destination name goes into the source's folder: source /v/a.mp4 and b.ts give work
    // directory /v and destination /v/b.ts.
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

std::wstring FullPathFrom(const std::wstring& path, const std::wstring& startDir, HostStyle style) {
    const auto separator = [&](wchar_t c) {
        return c == style.separator || (style.dialect == ScriptDialect::Batch && c == L'/');
    };
    const bool absolute =
        (!path.empty() && separator(path.front())) ||
        (style.dialect == ScriptDialect::Batch && path.size() >= 2 && path[1] == L':');
    if (absolute || path.empty() || startDir.empty()) return path;
    // No separator is doubled when startDir already ends with one.
    return separator(startDir.back()) ? startDir + path : startDir + style.separator + path;
}

void PlaceRunFilesIn(JobPaths& job, const std::wstring& directory, HostStyle style) {
    const std::wstring sep(1, style.separator);
    job.workDirectory = directory;
    job.scriptPath = directory + sep + kScriptName;
    job.logPath = directory + sep + kLogName;
}

}  // namespace vexlo
