// From the dialog's inputs to the paths of one conversion: the work directory, the
// converter script, the converter log and the destination ffmpeg writes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/host_style.h"

namespace vexlo {

// A bit rate the program offers, and the bit-rate list's entry for it.
struct BitRate {
    std::int32_t kbps;
    const wchar_t* label;
};

// The rates offered, in the bit-rate list's order (the list, the converter script and
// the command line's --rate all read this table); an entry's text is never parsed.
inline constexpr std::array<BitRate, 2> BITRATE_KBPS{{{2500, L"2500 Kb/s"}, {4000, L"4000 Kb/s"}}};

// The rate for a list selection, or nothing when no entry is selected.
std::optional<std::int32_t> RateForSelection(int selection);
// The list's selection for a rate, or nothing when the rate is not offered.
std::optional<int> SelectionForRate(std::int32_t kbps);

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

// What a run that keeps its output unfinished until it converted (the command line's) has
// ffmpeg write: a hidden name beside the destination, marked as this program's, put in the
// destination's place only once the conversion has ended well. A run stopped, failed or
// killed outright never leaves a cut-short file under the destination's name.
inline constexpr const wchar_t* kPartialSuffix = L".vexlo-part";
std::wstring PartialOutputPath(const std::wstring& destination, HostStyle style);

// The converter script and the converter log in `directory` instead of the work
// directory: the command line keeps them in a private directory of its run.
void PlaceRunFilesIn(JobPaths& job, const std::wstring& directory, HostStyle style);

}  // namespace vexlo
