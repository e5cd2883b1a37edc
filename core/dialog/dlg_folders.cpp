// Folders dropped on the window, chosen with "Folder..." or given to open: each stands for the
// video files in it, queued as files dropped together are, with one question when its
// sub-folders hold videos too.
#include <algorithm>
#include <optional>

#include "core/common/messages.h"
#include "core/convert/job_paths.h"
#include "core/dialog/vexlo_dlg.h"
#include "core/queue/folder_videos.h"
#include "core/queue/jobs.h"

namespace vexlo {

// False without a folder lister, for an empty path or one Stat cannot read, so such paths are
// handled as files.
bool CVexloDlg::IsFolder(const std::wstring& path) const {
    if (m_services.listFolder == nullptr || path.empty()) return false;
    const std::optional<FileStamp> stamp = m_services.files.Stat(path);
    return stamp && stamp->folder;
}

// Several paths, after folders give their videos, become a queue; one is opened alone; nothing is
// done when folders yield none or the question is cancelled.
void CVexloDlg::OpenWith(const std::vector<std::wstring>& sources) {
    bool expanded = false;
    const auto taken = WithFolderVideos(sources, expanded);
    if (!taken) return;
    if (taken->size() > 1) return m_queue.Take(*taken);
    if (!taken->empty()) OpenWith(taken->front());
}

void CVexloDlg::OnDropFiles(int controlId, const std::vector<std::wstring>& paths) {
    // A single folder dropped on the destination box becomes the destination when
    // TakeDestinationFolder accepts it; otherwise it is read for videos like any drop.
    if (controlId == IDC_EDIT_DEST && paths.size() == 1 && IsFolder(paths.front()) &&
        TakeDestinationFolder(paths.front())) {
        return;
    }
    bool expanded = false;
    const auto taken = WithFolderVideos(paths, expanded);
    if (!taken) return;
    if (taken->size() > 1) return m_queue.Take(*taken);
    // A folder's one video is a source wherever the folder was dropped.
    if (!taken->empty()) OnDropFile(expanded ? IDC_EDIT_SOURCE : controlId, taken->front());
}

void CVexloDlg::OnBnClickedBrowseFolder() {
    ChooserRequest request;
    request.folder = true;
    request.title = messages::kSourceFolderChooser;
    // Where the source is, which is most often where the next ones are.
    if (const std::wstring named = m_window.GetItemText(IDC_EDIT_SOURCE);
        !named.empty() && !m_queue.IsQueued()) {
        request.initialDirectory = DirectoryPart(named, m_services.style);
    }
    const std::wstring folder = m_window.RunFileChooser(request);
    // Handled as a folder dropped on the source box, with the same question and queueing.
    if (!folder.empty()) OnDropFiles(IDC_EDIT_SOURCE, {folder});
}

bool CVexloDlg::TakeDestinationFolder(const std::wstring& folder) {
    // A running queue keeps its destination; a queue not yet started takes the folder itself as
    // the destination box's text.
    if (m_queue.IsRunning()) return false;
    if (m_queue.IsQueued()) {
        m_window.SetItemText(IDC_EDIT_DEST, folder);
        return true;
    }
    // With one source file, the box gets the name JobsFor gives that file inside the folder; no
    // source, or a folder as source, declines so the drop is read as sources.
    const std::wstring source = m_window.GetItemText(IDC_EDIT_SOURCE);
    if (source.empty() || IsFolder(source)) return false;
    m_window.SetItemText(IDC_EDIT_DEST,
                         JobsFor({source}, folder, m_services.style).front().destination);
    return true;
}

std::optional<std::vector<std::wstring>> CVexloDlg::WithFolderVideos(
    const std::vector<std::wstring>& paths, bool& expanded) {
    expanded = false;
    std::vector<std::optional<FolderVideos>> found(paths.size());
    const FolderLister list = m_services.listFolder;
    FolderScanLimits limits;
    std::size_t here = 0;
    std::size_t below = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!IsFolder(paths[i])) continue;
        // A queue under way takes nothing new; a folder is not even looked into.
        if (m_queue.IsRunning()) return std::nullopt;
        expanded = true;
        found[i] = FindFolderVideos(paths[i], list, m_services.style, limits);
        const std::size_t taken = found[i]->here.size() + found[i]->below.size();
        // One budget for every folder of the drop: with 1000 videos left and a first folder
        // yielding 600, the next is searched with 400 left; std::min keeps the count from wrapping
        // below zero.
        limits.videos -= std::min(limits.videos, taken);
        here += found[i]->here.size();
        below += found[i]->below.size();
    }
    // No folder among the paths: they are returned as given.
    if (!expanded) return paths;

    bool subfolders = true;
    // Asked only when some sub-folder holds videos; Cancel drops the whole drop.
    if (below > 0) {
        switch (m_window.AskIncludeSubfolders(here, below)) {
            case SubfolderAnswer::Include:
                break;
            case SubfolderAnswer::OnlyThisFolder:
                subfolders = false;
                break;
            case SubfolderAnswer::Cancel:
                return std::nullopt;
        }
    }
    std::vector<std::wstring> taken;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Files keep their place among the folders' videos.
        if (!found[i]) {
            taken.push_back(paths[i]);
            continue;
        }
        const FolderVideos& videos = *found[i];
        // A folder that could not be listed is reported and left out; the other paths are still
        // taken.
        if (videos.result != FolderListing::Result::Listed) {
            AppendLog(messages::FolderNotRead(paths[i], videos.reason), true);
            continue;
        }
        taken.insert(taken.end(), videos.here.begin(), videos.here.end());
        // The limit is reported with the count actually taken, and not when sub-folders that held
        // videos were left out.
        if (videos.cut && (subfolders || videos.below.empty())) {
            const std::size_t count = videos.here.size() + (subfolders ? videos.below.size() : 0);
            AppendLog(messages::FolderLimitReached(count), true);
        }
        // What lies in the sub-folders is said only when they are taken.
        if (!subfolders) continue;
        taken.insert(taken.end(), videos.below.begin(), videos.below.end());
        for (const FolderTrouble& trouble : videos.troubles) {
            AppendLog(trouble.kind == FolderTrouble::Kind::NotRead
                          ? messages::FolderNotRead(trouble.path, trouble.reason)
                          : messages::FolderLinkNotFollowed(trouble.path),
                      true);
        }
    }
    // Nothing to convert: each listed folder is named as holding no videos; unread ones were
    // reported above.
    if (taken.empty()) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (found[i] && found[i]->result == FolderListing::Result::Listed) {
                AppendLog(messages::NoVideosInFolder(paths[i]), true);
            }
        }
        return std::nullopt;
    }
    return taken;
}

}  // namespace vexlo
