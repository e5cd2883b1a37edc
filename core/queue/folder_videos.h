// The videos of a folder dropped on a window, chosen, or given to open: those in the folder
// itself and those in its sub-folders, each folder's in name order and the sub-folders in
// name order after the files beside them. What the front ends queue; the listing is the
// platform's (platform/folder_list.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/folder_list.h"
#include "platform/host_style.h"

namespace vexlo {

// The listing port as the rule takes it, so that a test can hand in a folder tree of its own.
using FolderLister =
    std::function<FolderListing(const std::wstring& folder, bool throughLink, std::size_t limit)>;

// How much of a tree is looked at: a folder of a whole disk must not hold the window for
// long, and a queue of thousands is no queue to look through.
struct FolderScanLimits {
    std::size_t videos = 1000;  // taken at most
    std::size_t names = 20000;  // looked at in all, in every folder, folders included
};

// Something in a sub-folder that was passed over, to be said.
struct FolderTrouble {
    enum class Kind {
        NotRead,          // a sub-folder that could not be listed: `reason` says why
        LinkNotFollowed,  // a link to a folder, which may lead out of the tree or round it
    };
    Kind kind = Kind::NotRead;
    std::wstring path;
    std::wstring reason;
};

struct FolderVideos {
    // The folder itself: Listed, or why it could not be (`reason`, the system's words).
    FolderListing::Result result = FolderListing::Result::Failed;
    std::wstring reason;
    std::vector<std::wstring> here;   // full paths of the videos in the folder itself
    std::vector<std::wstring> below;  // of those in its sub-folders, at any depth
    std::vector<FolderTrouble> troubles;
    // A limit was reached: there may be more than was taken.
    bool cut = false;
};

// `folder` is taken where its name leads (the user named it); nothing inside it is reached
// through a link, and a folder seen once (a bind mount of itself) is not listed again.
FolderVideos FindFolderVideos(const std::wstring& folder, const FolderLister& list, HostStyle style,
                              FolderScanLimits limits = {});

}  // namespace vexlo
