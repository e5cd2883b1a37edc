// The names a folder holds, with what each is, for taking the videos of a folder that was
// dropped or chosen. One implementation per platform (folder_list_posix.cpp,
// folder_list_win32.cpp); which names count is the core's rule.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files.h"

namespace vexlo {

struct FolderEntry {
    // What the name leads to, through a link: Other for a device, a pipe, a socket, or a
    // link that leads nowhere.
    enum class Kind { File, Folder, Other };
    std::wstring name;  // a plain name in the folder, without a separator
    Kind kind = Kind::Other;
    // The name is a link of its own (a symbolic link; on Windows also a junction or any
    // other reparse point), whatever it leads to.
    bool link = false;
    // The system's hidden mark (Windows' hidden attribute); a leading dot is the name's.
    bool hidden = false;
};

struct FolderListing {
    enum class Result {
        Listed,
        Missing,     // nothing of that name
        Denied,      // the user may not read it
        NotAFolder,  // a file, or (when not to be followed) a link
        Failed,      // anything else, in the system's words
    };
    Result result = Result::Failed;
    std::wstring reason;  // the system's words when not Listed
    // Of the folder listed: two names of one folder (a bind mount in itself) list it once.
    FileIdentity identity;
    // In the system's order, neither "." nor ".."; at most the limit asked for.
    std::vector<FolderEntry> entries;
    bool cut = false;  // the folder holds more names than the limit
};

// The names in `folder`. `throughLink`: a folder reached through a link of its own name is
// listed; without it such a name gives NotAFolder. A folder given by the user is taken
// where its name leads; one found inside it never is.
FolderListing ListFolder(const std::wstring& folder, bool throughLink, std::size_t limit);

}  // namespace vexlo
