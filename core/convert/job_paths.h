// Paths: a path's folder and name (for every part of the core that splits one), and from
// the dialog's inputs to the paths of one conversion: the work directory, the converter
// script, the converter log and the destination ffmpeg writes.
#pragma once

#include <string>

#include "platform/host_style.h"

namespace vexlo {

// Everything before the last separator, or the empty text when there is none. In the
// POSIX style a path directly under the root gives the root itself.
std::wstring DirectoryPart(const std::wstring& path, HostStyle style);
// Everything after the last separator: the whole path when there is none, the empty text
// when the path ends with one.
std::wstring NamePart(const std::wstring& path, HostStyle style);

// The same path with its file name's extension replaced by ".ts" (added when it has none),
// as a destination beside the source.
std::wstring TsPathBeside(const std::wstring& source, HostStyle style);

struct JobPaths {
    std::wstring workDirectory;
    std::wstring scriptPath;   // work directory + "vexloCmd.bat"
    std::wstring logPath;      // work directory + "log.txt"
    std::wstring source;       // as typed or chosen
    std::wstring destination;  // moved into the work directory when it names none
};

inline constexpr const wchar_t* kScriptName = L"vexloCmd.bat";
inline constexpr const wchar_t* kLogName = L"log.txt";

// Paths are joined with exactly one separator and never normalised. When neither text
// names a directory, the destination goes into the work directory (the start-up
// directory), not to the root.
JobPaths FormJobPaths(const std::wstring& sourceText, const std::wstring& destinationText,
                      const std::wstring& startDir, HostStyle style);

// The path as it reads from any folder: a relative one joined to `startDir`, the folder the
// program started in and the converter works in, which resolves it there. Not normalised.
std::wstring FullPathFrom(const std::wstring& path, const std::wstring& startDir, HostStyle style);

// The converter script and the converter log in `directory` instead of the work
// directory: the command line keeps them in a private directory of its run.
void PlaceRunFilesIn(JobPaths& job, const std::wstring& directory, HostStyle style);

}  // namespace vexlo
