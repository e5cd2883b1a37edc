// Start-up, the log pane's append, the file choosers, "Open with" and a dropped file.
#include "core/common/messages.h"
#include "core/common/text.h"
#include "core/convert/job_paths.h"
#include "core/convert/video_names.h"
#include "core/dialog/vexlo_dlg.h"

namespace vexlo {

namespace {

// Longer than any line ffmpeg writes; a longer one is cut in the pane.
constexpr std::size_t kPaneLineLimit = 4096;

// The files people convert, the very ones a folder's videos are: a ".ts" is left to "All
// files".
std::vector<std::wstring> VideoPatterns() {
    std::vector<std::wstring> patterns;
    patterns.reserve(VideoExtensions().size());
    for (const std::wstring& extension : VideoExtensions()) patterns.push_back(L"*." + extension);
    return patterns;
}

}  // namespace

CVexloDlg::CVexloDlg(DialogWindow& window, Services services, DialogOptions options)
    : m_strStartDir(options.startDir),
      m_interactive(options.interactive),
      m_window(window),
      m_services(services),
      m_paneLine(kPaneLineLimit, messages::kLineCut),
      m_queue(*this, window, services),
      // The window's converter writes the destination itself, as its script says.
      m_engine(*this, services, EngineOptions{std::move(options.startDir), {}, false}) {}

// Closing the dialog leaves a running converter alone (OnClose has asked the user): the
// conversion goes on, and its script and log stay where they are.
CVexloDlg::~CVexloDlg() = default;

bool CVexloDlg::OnInitDialog() {
    m_window.SetTimer(TIMER_WATCH, kFirstWatchMs);
    m_window.SetPaneBackgroundBlack(IDC_LOG);
    m_window.SetCurSel(IDC_BITRATE, 0);
    m_window.EnableItem(IDC_OPEN_FOLDER, false);
    m_queue.UpdateList();
    return true;
}

// Always at the end, wherever the user has clicked or selected in the pane: the log's lines
// stay whole and in order. The keyboard focus stays where the user has it: taking it at
// each of ffmpeg's lines would keep a keyboard user from ever reaching STOP, and send the
// keys meant for it into the pane.
void CVexloDlg::AppendLog(const std::wstring& text, bool newLine) {
    // A caret at the end follows the new lines; one the reader has moved up, or a
    // selection, stays where the reader put it, so that the log can be read during a run.
    const PaneRange was = m_window.GetSelection(IDC_LOG);
    const int length = m_window.GetTextLength(IDC_LOG);
    const bool follow = was.start == was.end && was.end >= length;
    // The end named by its position is taken without bringing it into view.
    if (follow) {
        m_window.SetSelection(IDC_LOG, -1, -1);
    } else {
        m_window.SetSelection(IDC_LOG, length, length);
    }
    m_window.SetSelectionColourWhite(IDC_LOG);
    m_window.ReplaceSelection(IDC_LOG, text);
    if (newLine) m_window.ReplaceSelection(IDC_LOG, L"\r\n");
    if (!follow) return m_window.RestoreSelection(IDC_LOG, was);
    m_window.SetSelection(IDC_LOG, 0, -1);
    m_window.SetSelection(IDC_LOG, -1, -1);
}

void CVexloDlg::BrowseFile(bool source) {
    ChooserRequest request;
    request.save = !source;
    request.title = source ? messages::kSourceChooser : messages::kDestinationChooser;
    if (source) {
        request.filters = {{messages::kVideoFilter, VideoPatterns()},
                           {messages::kAllFilesFilter, {L"*.*"}}};
    } else {
        request.filters = {{messages::kDestinationFilter, {L"*.ts"}}};
    }
    request.confirmOverwrite = true;
    // The destination is most often the source's name with ".ts", beside the source.
    if (const std::wstring named = m_window.GetItemText(IDC_EDIT_SOURCE);
        !source && !named.empty()) {
        const std::wstring suggested = TsPathBeside(named, m_services.style);
        request.initialName = NamePart(suggested, m_services.style);
        request.initialDirectory = DirectoryPart(suggested, m_services.style);
        if (request.initialDirectory.empty()) request.initialDirectory = m_strStartDir;
    }

    std::wstring path;
    // A window takes several files at once, as a queue.
    if (source && m_interactive) {
        request.multiple = true;
        const std::vector<std::wstring> chosen = m_window.RunFilesChooser(request);
        if (chosen.size() > 1) return m_queue.Take(chosen);
        if (!chosen.empty()) path = chosen.front();
    } else {
        path = m_window.RunFileChooser(request);
    }
    if (path.empty()) return;
    if (!source && !HasTsExtension(path)) {
        // The chooser asked about the name it returned; the completed name is another file.
        path += L".ts";
        if (m_services.files.Stat(path) && !m_window.ConfirmReplace(path)) return;
    }
    if (source) return TakeSource(path);
    m_window.SetItemText(IDC_EDIT_DEST, path);
}

// A source chosen or dropped gets the destination open-with gives it, NAME.ts beside it,
// where the user has given none; a destination the user gave is never changed.
void CVexloDlg::TakeSource(const std::wstring& path) {
    m_window.SetItemText(IDC_EDIT_SOURCE, path);
    if (m_window.GetItemText(IDC_EDIT_DEST).empty()) {
        m_window.SetItemText(IDC_EDIT_DEST, TsPathBeside(path, m_services.style));
    }
}

void CVexloDlg::OpenWith(const std::wstring& source) {
    if (source.empty()) return;
    m_window.SetItemText(IDC_EDIT_SOURCE, source);
    m_window.SetItemText(IDC_EDIT_DEST, TsPathBeside(source, m_services.style));
}

void CVexloDlg::OnDropFile(int controlId, const std::wstring& path) {
    if (path.empty()) return;
    if (controlId != IDC_EDIT_DEST) return TakeSource(path);
    m_window.SetItemText(IDC_EDIT_DEST, HasTsExtension(path) ? path : path + L".ts");
}

}  // namespace vexlo
