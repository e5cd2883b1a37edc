// The main dialog on Qt: builds the controls from the template and forwards clicks and
// timer ticks to the dialog's logic, which reaches the controls back through DialogWindow.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/dialog/dialog_layout.h"
#include "core/dialog/dialog_template.h"
#include "core/dialog/dialog_window.h"
#include "core/dialog/file_queue.h"
#include "core/dialog/vexlo_dlg.h"
#include "core/dialog/window_title.h"

class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QProgressBar;
class QPushButton;
class QSocketNotifier;
class QTimer;

namespace vexlo {

class LogPane;
class OutcomeNotice;

class QtVexloDialog : public QDialog, public DialogWindow {
public:
    QtVexloDialog(Services services, std::wstring startDir);
    ~QtVexloDialog() override;

    CVexloDlg& Logic() { return *m_dlg; }
    FileQueue& Queue() { return m_dlg->Queue(); }
    QWidget* Control(int id) const;
    DialogUnits Units() const { return m_units; }
    // How the window asks for attention when a run ends behind another window; the
    // desktop's way (QApplication::alert) unless a test replaces it.
    void SetAttentionRequest(std::function<void()> request) { m_attention = std::move(request); }

    // DialogWindow
    std::wstring GetItemText(int id) const override;
    void SetItemText(int id, const std::wstring& text) override;
    void EnableItem(int id, bool enable) override;
    void SetFocusTo(int id) override;
    int GetCurSel(int id) const override;
    void SetCurSel(int id, int index) override;
    void SetListItems(int id, const std::vector<std::wstring>& items) override;
    void ShowInFolder(const std::wstring& path) override;
    void ShowProgress(const Progress& progress) override;
    void SetPaneBackgroundBlack(int id) override;
    void SetSelectionColourWhite(int id) override;
    void ReplaceSelection(int id, const std::wstring& text) override;
    void SetSelection(int id, int start, int end) override;
    void ClearSelection(int id) override;
    PaneRange GetSelection(int id) const override;
    void RestoreSelection(int id, const PaneRange& range) override;
    int GetTextLength(int id) const override;
    void SetTimer(unsigned id, unsigned milliseconds) override;
    void KillTimer(unsigned id) override;
    std::wstring RunFileChooser(const ChooserRequest& request) override;
    void WatchConverterExit(int descriptor, void* handle) override;
    bool ConfirmReplace(const std::wstring& path) override;
    CloseAnswer AskCloseDuringRun() override;
    std::vector<std::wstring> RunFilesChooser(const ChooserRequest& request) override;
    void ShowQueuePosition(const std::optional<QueuePosition>& position) override;
    GoOnAnswer AskGoOnAfterStop(std::size_t remaining) override;
    ExistingAnswer AskReplaceExisting(const std::vector<std::wstring>& destinations) override;
    SubfolderAnswer AskIncludeSubfolders(std::size_t here, std::size_t below) override;
    void QueueEnded(const std::wstring& summary) override;

    // QUIT, Escape and the close button: the logic decides whether the window closes.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    // The size the window opens with and the least it takes, within the screen's work area.
    void FitScreen();
    // A local file dragged over the window: onto the destination box, or anywhere else.
    bool HandleDrag(QObject* watched, QEvent* event);
    // The title carries the percentage while a run is in progress, and where a queue stands.
    void ShowProgressInTitle(const Progress& progress);
    // The title and the request for attention for `state`, completed with what the window
    // knows (qt_desktop.cpp).
    // When it asks for attention, the desktop is also told `told` (its first line as the
    // notification's summary), where it has a notification service (desktop_notice.cpp).
    void ShowTitle(TitleState state, const std::wstring& told = {});
    // The chooser as the logic asked for it, before it runs.
    void PrepareChooser(QFileDialog& chooser, const ChooserRequest& request);
    // The end of a run: the plain title again, the outcome announced to a screen reader,
    // and attention asked for when the user is looking elsewhere.
    void OnRunEnded(const RunOutcome& outcome);

    // How names from the system are decoded, those of dropped files too.
    const TextCodec* m_codec;
    DialogUnits m_units{};
    std::map<int, QWidget*> m_controls;
    // Each control's place at the template's size; the window's size moves it from there.
    struct Placed {
        QWidget* widget;
        int id;
        PixelRect rect;
    };
    std::vector<Placed> m_placed;
    PixelSize m_templateSize{};
    // What the logic last put into each edit box, and how the box shows it: a Linux name
    // that is not UTF-8 shows with replacement characters, but as long as the user has not
    // changed the box, the logic reads back the very name it put there.
    std::map<int, std::pair<QString, std::wstring>> m_editTexts;
    LogPane* m_pane = nullptr;
    QProgressBar* m_progress = nullptr;
    QComboBox* m_bitRate = nullptr;
    QComboBox* m_queueList = nullptr;
    QPushButton* m_quit = nullptr;
    OutcomeNotice* m_notice = nullptr;
    std::map<unsigned, QTimer*> m_timers;
    QSocketNotifier* m_exitWatch = nullptr;
    std::function<void()> m_attention;
    std::optional<QueuePosition> m_position;
    std::unique_ptr<CVexloDlg> m_dlg;
};

}  // namespace vexlo
