// Which names are video files to convert: the extensions the source chooser offers first,
// and the names a folder's videos are taken from, without the files that copying and
// downloading tools leave while they are still at work.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexlo {

// Video containers and camera formats, without the point ("mp4"), in lower case. A ".ts" is
// none of them: the converted files lie beside their sources, and taking every video file of
// a folder would take them in again, to be written over by their own conversion.
const std::vector<std::wstring>& VideoExtensions();

// What a plain name (no folder) in a folder is to the folder's videos.
enum class NameVerdict {
    Video,
    Hidden,      // a leading point (also rsync's ".NAME.XXXXXX"), or the system's hidden mark
    Unfinished,  // a download or copy in progress: *.part, *.crdownload, *.!qB
    Temporary,   // a program's temporary file: *.tmp
    OfficeLock,  // an open document's lock file: ~$*
    NotVideo,
};
NameVerdict JudgeName(std::wstring_view name, bool markedHidden = false);

// The order in which a folder's names are shown and queued: as file managers show them,
// letters in either case together and a run of digits by its value ("clip 2" before
// "clip 10"); names equal that way by their characters.
bool NameOrderLess(std::wstring_view a, std::wstring_view b);

}  // namespace vexlo
