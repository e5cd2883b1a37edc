// How the Qt window fits the desktop: files dropped on it, the progress in its title, and
// attention asked for when a run ends behind another window.
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <vector>

#include "core/convert/job_paths.h"
#include "core/dialog/window_title.h"
#include "core/monitor/progress.h"
#include "core/queue/jobs.h"
#include "frontends/qt/desktop_notice.h"
#include "frontends/qt/outcome_notice.h"
#include "frontends/qt/qt_dialog.h"

namespace vexlo {
namespace {

// The local files a drag carries, in its order; none for text, remote addresses and the
// like. A name comes from the address's own bytes, decoded by the codec every name from
// the system goes through: Qt's decoding would turn a byte that is not UTF-8 into U+FFFD,
// which names another file.
std::vector<std::wstring> DraggedFiles(const QMimeData* data, const TextCodec& codec) {
    std::vector<std::wstring> files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QByteArray bytes =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        files.push_back(codec.FromEightBit(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    }
    return files;
}

}  // namespace

void QtVexloDialog::dragEnterEvent(QDragEnterEvent* event) {
    if (!DraggedFiles(event->mimeData(), *m_codec).empty()) event->acceptProposedAction();
}

// One file goes where a dropped file always went; several are a queue.
void QtVexloDialog::dropEvent(QDropEvent* event) {
    const std::vector<std::wstring> files = DraggedFiles(event->mimeData(), *m_codec);
    if (files.empty()) return;
    event->acceptProposedAction();
    m_dlg->OnDropFiles(IDC_EDIT_SOURCE, files);
}

// The edit boxes take drops themselves (as text); a file goes to the dialog's logic instead.
bool QtVexloDialog::HandleDrag(QObject* watched, QEvent* event) {
    const bool drag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
                      event->type() == QEvent::Drop;
    if (!drag || qobject_cast<QLineEdit*>(watched) == nullptr) return false;
    auto* dropEvent = static_cast<QDropEvent*>(event);
    const std::vector<std::wstring> files = DraggedFiles(dropEvent->mimeData(), *m_codec);
    if (files.empty()) return false;
    dropEvent->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        const int id = watched == Control(IDC_EDIT_DEST) ? IDC_EDIT_DEST : IDC_EDIT_SOURCE;
        m_dlg->OnDropFiles(id, files);
    }
    return true;
}

// The core says what the title reads and whether to ask for attention; the window only
// adds what it alone knows (whether it is in front) and draws.
void QtVexloDialog::ShowTitle(TitleState state, const std::wstring& told) {
    state.running = m_dlg && m_dlg->IsRunInProgress();
    state.position = m_position;
    state.queueRunning = m_dlg && m_dlg->Queue().IsRunning();
    state.inFront = isActiveWindow();
    const WindowTitle title = TitleFor(state);
    setWindowTitle(QString::fromStdWString(title.text));
    if (!title.askForAttention) return;
    if (m_attention) m_attention();
    if (told.empty()) return;
    const QString text = QString::fromStdWString(told);
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    NotifyDesktop(QString::fromStdWString(DialogCaption()), cut < 0 ? text : text.left(cut),
                  cut < 0 ? QString() : text.mid(cut + 1));
}

// The file manager shows the folder with the file selected; without one on the bus, the
// desktop opens the folder. The address is made from the name's bytes, which need not be
// UTF-8.
void QtVexloDialog::ShowInFolder(const std::wstring& path) {
    const auto url = [this](const std::wstring& name) {
        const auto bytes = m_codec->ToEightBit(name);
        const QByteArray raw =
            bytes ? QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()))
                  : QString::fromStdWString(name).toUtf8();
        return QUrl::fromEncoded(QByteArrayLiteral("file://") + raw.toPercentEncoding("/"));
    };
    ShowItemInFileManager(url(path).toString(QUrl::FullyEncoded),
                          [folder = url(DirectoryPart(path, kPosixStyle)), self = QPointer(this)] {
                              if (!QDesktopServices::openUrl(folder) && self && self->m_dlg) {
                                  self->m_dlg->OnFolderNotShown();
                              }
                          });
}

void QtVexloDialog::ShowProgressInTitle(const Progress& progress) {
    TitleState state;
    state.percent = progress.Percent();
    ShowTitle(state);
}

void QtVexloDialog::ShowQueuePosition(const std::optional<QueuePosition>& position) {
    m_position = position;
    ShowTitle({});
}

void QtVexloDialog::OnRunEnded(const RunOutcome& outcome) {
    const std::wstring spoken =
        SpokenRunOutcome(outcome, m_position ? m_position->name : L"", m_dlg->SavedLine());
    m_notice->Announce(QString::fromStdWString(spoken));
    // The queue's file in hand has ended; the next one shows its own place.
    m_position.reset();
    TitleState state;
    state.ended = TitleState::Ended::Run;
    // A desktop notification says what a screen reader hears.
    ShowTitle(state, spoken);
}

void QtVexloDialog::QueueEnded(const std::wstring& summary) {
    m_notice->Announce(QString::fromStdWString(summary));
    TitleState state;
    state.ended = TitleState::Ended::Queue;
    ShowTitle(state, summary);
}

}  // namespace vexlo
