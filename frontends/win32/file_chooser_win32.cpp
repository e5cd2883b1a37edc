// The system's file chooser for the two "..." buttons: the newer-style dialog where the
// system has it, the classic one otherwise.
#include <shobjidl.h>

#include <algorithm>
#include <vector>

#include "frontends/win32/win32_dialog.h"

namespace vexlo {
namespace {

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
    T** put() { return &p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

// The chosen path, or empty; `available` says whether the newer chooser could be made.
std::wstring RunItemChooser(HWND owner, const ChooserRequest& request, bool& available) {
    available = false;
    ComPtr<IFileDialog> chooser;
    const CLSID& kind = request.save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
    if (FAILED(CoCreateInstance(kind, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                reinterpret_cast<void**>(chooser.put())))) {
        return {};
    }
    available = true;
    FILEOPENDIALOGOPTIONS options = 0;
    chooser->GetOptions(&options);
    options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
    if (request.save && request.confirmOverwrite) {
        options |= FOS_OVERWRITEPROMPT;
    } else {
        options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_OVERWRITEPROMPT);
    }
    chooser->SetOptions(options);
    chooser->SetTitle(request.title.c_str());
    const COMDLG_FILTERSPEC filter{request.filterName.c_str(), request.filterPattern.c_str()};
    chooser->SetFileTypes(1, &filter);
    if (!request.initialDirectory.empty()) {
        ComPtr<IShellItem> folder;
        if (SUCCEEDED(SHCreateItemFromParsingName(request.initialDirectory.c_str(), nullptr,
                                                  IID_IShellItem,
                                                  reinterpret_cast<void**>(folder.put())))) {
            chooser->SetFolder(folder.get());
        }
    }
    if (!request.initialName.empty()) chooser->SetFileName(request.initialName.c_str());
    if (FAILED(chooser->Show(owner))) return {};
    ComPtr<IShellItem> item;
    if (FAILED(chooser->GetResult(item.put()))) return {};
    wchar_t* path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return {};
    std::wstring result = path;
    CoTaskMemFree(path);
    return result;
}

std::wstring RunClassicChooser(HWND owner, const ChooserRequest& request) {
    // The filter: pairs of texts, each ending in a null, the list in one more.
    std::wstring filter = request.filterName + L'\0' + request.filterPattern + L'\0' + L'\0';
    std::vector<wchar_t> path(32768, L'\0');
    request.initialName.copy(path.data(), std::min(request.initialName.size(), path.size() - 1));
    OPENFILENAMEW names{};
    names.lStructSize = sizeof names;
    names.hwndOwner = owner;
    names.lpstrFilter = filter.c_str();
    names.lpstrFile = path.data();
    names.nMaxFile = static_cast<DWORD>(path.size());
    names.lpstrTitle = request.title.c_str();
    if (!request.initialDirectory.empty()) names.lpstrInitialDir = request.initialDirectory.c_str();
    names.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR |
                  (request.confirmOverwrite ? OFN_OVERWRITEPROMPT : 0);
    const BOOL chosen = request.save ? GetSaveFileNameW(&names) : GetOpenFileNameW(&names);
    return chosen ? std::wstring(path.data()) : std::wstring();
}

}  // namespace

std::wstring RunSystemFileChooser(HWND owner, const ChooserRequest& request) {
    bool available = false;
    std::wstring path = RunItemChooser(owner, request, available);
    if (!available) path = RunClassicChooser(owner, request);
    return path;
}

}  // namespace vexlo
