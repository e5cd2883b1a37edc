// The system's file chooser for the two "..." buttons: the newer-style dialog where the
// system has it, the classic one otherwise. The source chooser may take several files; a
// queue's destination chooser picks a folder.
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <vector>

#include "frontends/win32/win32_dialog.h"

namespace vexlo {

// Joins a filter's patterns with semicolons, the separator both choosers accept within one pattern
// field. For example, {"*.mp3", "*.wav"} gives "*.mp3;*.wav", and no patterns give an empty
// string.
std::wstring PatternList(const ChooserFilter& filter) {
    std::wstring joined;
    for (const std::wstring& pattern : filter.patterns) {
        if (!joined.empty()) joined += L';';
        joined += pattern;
    }
    return joined;
}

// Builds the classic chooser's filter string with embedded nulls. For example, a filter named
// Audio with *.mp3 and *.wav adds "Audio\0*.mp3;*.wav\0", and the null appended after the loop
// closes the whole list.
std::wstring ClassicFilter(const ChooserRequest& request) {
    std::wstring filter;
    for (const ChooserFilter& each : request.filters) {
        filter += each.name + L'\0' + PatternList(each) + L'\0';
    }
    return filter + L'\0';
}

namespace {

// Holds one COM reference and releases it when it leaves scope, so every early return below lets
// go of what was made; copying is deleted so two holders cannot release the same reference.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return p_; }
    // The slot a creating or querying call fills in; each ComPtr below is filled once, while it is
    // still empty.
    T** put() { return &p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

// Asks the item for its file-system path and frees the string the system allocated; a failed call
// or an item without such a path gives an empty string, which the callers skip.
std::wstring PathOf(IShellItem* item) {
    wchar_t* path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return {};
    std::wstring result = path;
    CoTaskMemFree(path);
    return result;
}

// The chosen paths, or none; `available` says whether the newer chooser could be made.
std::vector<std::wstring> RunItemChooser(HWND owner, const ChooserRequest& request,
                                         bool& available) {
    // Set before anything can fail, so a failed creation tells the caller to fall back to the
    // classic chooser.
    available = false;
    // A folder request wins over save and multiple: a save request for a folder opens the open
    // dialog in folder mode, and several files are allowed only when opening files.
    const bool save = request.save && !request.folder;
    const bool multiple = request.multiple && !save && !request.folder;
    ComPtr<IFileDialog> chooser;
    const CLSID& kind = save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
    if (FAILED(CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                reinterpret_cast<void**>(chooser.put())))) {
        return {};
    }
    // From here on, any failure, a cancel included, returns no paths without the classic fallback,
    // because the newer chooser did exist.
    available = true;
    FILEOPENDIALOGOPTIONS options = 0;
    // Starts from the dialog's defaults and adds to them; a save dialog's defaults may already
    // hold the overwrite prompt, so it is cleared below whenever the request does not ask for it.
    chooser->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
    if (save && request.confirmOverwrite) {
        options |= FOS_OVERWRITEPROMPT;
    } else {
        options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_OVERWRITEPROMPT);
    }
    if (multiple) options |= FOS_ALLOWMULTISELECT;
    if (request.folder) options |= FOS_PICKFOLDERS;
    chooser->SetOptions(options);
    chooser->SetTitle(request.title.c_str());
    // Folder pickers take no file types.
    if (!request.folder && !request.filters.empty()) {
        // The joined patterns are built first and kept in their own vector because each
        // COMDLG_FILTERSPEC only points into these strings, and those pointers must stay valid
        // until SetFileTypes has read them.
        std::vector<std::wstring> patterns;
        std::vector<COMDLG_FILTERSPEC> filters;
        patterns.reserve(request.filters.size());
        for (const ChooserFilter& filter : request.filters) patterns.push_back(PatternList(filter));
        for (std::size_t i = 0; i < request.filters.size(); ++i) {
            filters.push_back({request.filters[i].name.c_str(), patterns[i].c_str()});
        }
        chooser->SetFileTypes(static_cast<UINT>(filters.size()), filters.data());
    }
    // A start folder that cannot be parsed is ignored, and the chooser opens wherever the system
    // chooses.
    if (!request.initialDirectory.empty()) {
        ComPtr<IShellItem> folder;
        if (SUCCEEDED(SHCreateItemFromParsingName(request.initialDirectory.c_str(), nullptr,
                                                  IID_IShellItem,
                                                  reinterpret_cast<void**>(folder.put())))) {
            chooser->SetFolder(folder.get());
        }
    }
    if (!request.initialName.empty()) chooser->SetFileName(request.initialName.c_str());
    // Show fails when the user cancels as well as on error; both give no paths.
    if (FAILED(chooser->Show(owner))) return {};
    std::vector<std::wstring> chosen;
    // Several results come through IFileOpenDialog's item array; an item that cannot be fetched or
    // has no file-system path is skipped, so fewer paths than selected items may come back.
    if (multiple) {
        ComPtr<IFileOpenDialog> opener;
        ComPtr<IShellItemArray> items;
        DWORD count = 0;
        if (FAILED(chooser->QueryInterface(IID_IFileOpenDialog,
                                           reinterpret_cast<void**>(opener.put()))) ||
            FAILED(opener->GetResults(items.put())) || FAILED(items->GetCount(&count))) {
            return {};
        }
        for (DWORD i = 0; i < count; ++i) {
            ComPtr<IShellItem> item;
            if (FAILED(items->GetItemAt(i, item.put()))) continue;
            if (std::wstring path = PathOf(item.get()); !path.empty()) {
                chosen.push_back(std::move(path));
            }
        }
        return chosen;
    }
    ComPtr<IShellItem> item;
    if (FAILED(chooser->GetResult(item.put()))) return {};
    if (std::wstring path = PathOf(item.get()); !path.empty()) chosen.push_back(std::move(path));
    return chosen;
}

// Where the system has no newer chooser, its folder browser.
std::vector<std::wstring> RunClassicFolderChooser(HWND owner, const ChooserRequest& request) {
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.lpszTitle = request.title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    // A null result means the user cancelled.
    const PIDLIST_ABSOLUTE folder = SHBrowseForFolderW(&browse);
    if (folder == nullptr) return {};
    // 32768 characters covers the longest extended-length path; the item list is freed whether or
    // not a path came out of it.
    std::vector<wchar_t> path(32768, L'\0');
    const bool named = SHGetPathFromIDListEx(folder, path.data(), static_cast<DWORD>(path.size()),
                                             GPFIDL_DEFAULT) != FALSE;
    CoTaskMemFree(folder);
    if (!named || path[0] == L'\0') return {};
    return {std::wstring(path.data())};
}

std::vector<std::wstring> RunClassicChooser(HWND owner, const ChooserRequest& request) {
    if (request.folder) return RunClassicFolderChooser(owner, request);
    const bool multiple = request.multiple && !request.save;
    // The filter: pairs of texts, each ending in a null, the list in one more.
    const std::wstring filter = ClassicFilter(request);
    // Room for many names at once: the chooser fails, naming nothing, when they do not fit.
    std::vector<wchar_t> path(multiple ? 1 << 20 : 32768, L'\0');
    // The buffer is zero-filled, so copying at most size minus one characters leaves the initial
    // name null-terminated.
    request.initialName.copy(path.data(), std::min(request.initialName.size(), path.size() - 1));
    OPENFILENAMEW names{};
    names.lStructSize = sizeof names;
    names.hwndOwner = owner;
    names.lpstrFilter = filter.c_str();
    names.lpstrFile = path.data();
    names.nMaxFile = static_cast<DWORD>(path.size());
    names.lpstrTitle = request.title.c_str();
    if (!request.initialDirectory.empty()) names.lpstrInitialDir = request.initialDirectory.c_str();
    // OFN_FILEMUSTEXIST is set only for a multiple open; the overwrite prompt follows the request
    // whichever of the two dialogs runs.
    names.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR |
                  (request.confirmOverwrite ? OFN_OVERWRITEPROMPT : 0) |
                  (multiple ? OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST : 0);
    const BOOL chosen = request.save ? GetSaveFileNameW(&names) : GetOpenFileNameW(&names);
    if (!chosen) return {};
    // A single choice comes back as one full path; with several chosen, the buffer holds the
    // folder and then the names, null-separated, which SplitChosenFiles joins.
    if (!multiple) return {std::wstring(path.data())};
    return SplitChosenFiles(path.data(), path.size());
}

}  // namespace

// Walks the null-separated parts until an empty one or the buffer's end. For example,
// "C:\Music\0a.mp3\0b.mp3\0\0" gives "C:\Music\a.mp3" and "C:\Music\b.mp3".
std::vector<std::wstring> SplitChosenFiles(const wchar_t* buffer, std::size_t size) {
    std::vector<std::wstring> parts;
    std::size_t at = 0;
    while (at < size && buffer[at] != L'\0') {
        std::size_t end = at;
        while (end < size && buffer[end] != L'\0') ++end;
        // A part that runs off the buffer's end is not a whole name.
        if (end == size) return {};
        parts.emplace_back(buffer + at, end - at);
        at = end + 1;
    }
    // No parts, or one part that is already a full path, need no joining.
    if (parts.size() <= 1) return parts;
    // The folder, then the names in it; a root folder ends in its own separator.
    std::wstring folder = parts.front();
    // The first part is never empty, because the loop stops at an empty part, so back() has a
    // character to read; a root such as "C:\" is left as it is.
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    std::vector<std::wstring> files;
    for (std::size_t i = 1; i < parts.size(); ++i) files.push_back(folder + parts[i]);
    return files;
}

// Prefers the newer chooser; the classic one runs only when that chooser could not be created, not
// when the user cancels it.
std::vector<std::wstring> RunSystemFileChooser(HWND owner, const ChooserRequest& request) {
    bool available = false;
    std::vector<std::wstring> chosen = RunItemChooser(owner, request, available);
    if (!available) chosen = RunClassicChooser(owner, request);
    return chosen;
}

}  // namespace vexlo
