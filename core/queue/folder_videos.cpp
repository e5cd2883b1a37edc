#include "core/queue/folder_videos.h"

#include <algorithm>
#include <utility>

#include "core/convert/video_names.h"

namespace vexlo {
namespace {

std::wstring Joined(const std::wstring& folder, const std::wstring& name, HostStyle style) {
    if (!folder.empty() && (folder.back() == style.separator || folder.back() == L'/')) {
        return folder + name;
    }
    return folder + style.separator + name;
}

bool Seen(const std::vector<FileIdentity>& seen, const FileIdentity& identity) {
    return std::find(seen.begin(), seen.end(), identity) != seen.end();
}

}  // namespace

FolderVideos FindFolderVideos(const std::wstring& folder, const FolderLister& list, HostStyle style,
                              FolderScanLimits limits) {
    FolderVideos found;
    std::vector<FileIdentity> seen;
    std::size_t looked = 0;
    // Depth first, each folder's sub-folders pushed in reverse name order so that they come
    // out in name order; a stack, not recursion, as a tree may be deep.
    std::vector<std::wstring> pending{folder};
    bool top = true;
    while (!pending.empty()) {
        const std::wstring current = std::move(pending.back());
        pending.pop_back();
        if (looked >= limits.names) {
            found.cut = true;
            break;
        }
        FolderListing listing = list(current, top, limits.names - looked);
        if (top) {
            found.result = listing.result;
            found.reason = listing.reason;
            if (listing.result != FolderListing::Result::Listed) return found;
        } else if (listing.result != FolderListing::Result::Listed) {
            // Swapped for a link, or gone, since its folder was listed: nothing to say of it.
            if (listing.result != FolderListing::Result::NotAFolder &&
                listing.result != FolderListing::Result::Missing) {
                found.troubles.push_back({FolderTrouble::Kind::NotRead, current, listing.reason});
            }
            continue;
        }
        if (Seen(seen, listing.identity)) continue;
        seen.push_back(listing.identity);
        looked += listing.entries.size();
        if (listing.cut) found.cut = true;

        std::sort(listing.entries.begin(), listing.entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) {
                      return NameOrderLess(a.name, b.name);
                  });
        std::vector<std::wstring>& videos = top ? found.here : found.below;
        std::vector<std::wstring> folders;
        for (const FolderEntry& entry : listing.entries) {
            const std::wstring path = Joined(current, entry.name, style);
            if (entry.kind == FolderEntry::Kind::Folder) {
                // A hidden folder is as hidden as a hidden file: a program's own, or a copy
                // in progress.
                if (JudgeName(entry.name, entry.hidden) == NameVerdict::Hidden) continue;
                if (entry.link) {
                    found.troubles.push_back({FolderTrouble::Kind::LinkNotFollowed, path, {}});
                } else {
                    folders.push_back(path);
                }
                continue;
            }
            if (entry.kind != FolderEntry::Kind::File) continue;
            if (JudgeName(entry.name, entry.hidden) != NameVerdict::Video) continue;
            if (found.here.size() + found.below.size() >= limits.videos) {
                found.cut = true;
                return found;
            }
            videos.push_back(path);
        }
        pending.insert(pending.end(), folders.rbegin(), folders.rend());
        top = false;
    }
    return found;
}

}  // namespace vexlo
