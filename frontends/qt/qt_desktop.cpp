// How the Qt window fits the desktop: files dropped on it, the progress in its title, and
// attention asked for when a run ends behind another window.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "core/dialog/progress_text.h"
#include "frontends/qt/outcome_notice.h"
#include "frontends/qt/qt_dialog.h"

namespace vexlo {
namespace {

// The first local file a drag carries; empty for text, remote addresses and the like.
QString DraggedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) return url.toLocalFile();
    }
    return {};
}

}  // namespace

void QtVexloDialog::dragEnterEvent(QDragEnterEvent* event) {
    if (!DraggedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void QtVexloDialog::dropEvent(QDropEvent* event) {
    const QString file = DraggedFile(event->mimeData());
    if (file.isEmpty()) return;
    event->acceptProposedAction();
    m_dlg->OnDropFile(IDC_EDIT_SOURCE, file.toStdWString());
}

// The edit boxes take drops themselves (as text); a file goes to the dialog's logic instead.
bool QtVexloDialog::HandleDrag(QObject* watched, QEvent* event) {
    const bool drag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
                      event->type() == QEvent::Drop;
    if (!drag || qobject_cast<QLineEdit*>(watched) == nullptr) return false;
    auto* dropEvent = static_cast<QDropEvent*>(event);
    const QString file = DraggedFile(dropEvent->mimeData());
    if (file.isEmpty()) return false;
    dropEvent->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        const int id = watched == Control(IDC_EDIT_DEST) ? IDC_EDIT_DEST : IDC_EDIT_SOURCE;
        m_dlg->OnDropFile(id, file.toStdWString());
    }
    return true;
}

void QtVexloDialog::ShowProgressInTitle() {
    if (!m_dlg || !m_dlg->IsRunInProgress()) return;
    const int percent = ProgressPercent(m_progressLower, m_progressUpper, m_progressPos);
    setWindowTitle(QString::fromStdWString(RunCaption(percent)));
}

void QtVexloDialog::OnRunEnded(const RunOutcome& outcome) {
    setWindowTitle(QString::fromStdWString(DialogCaption()));
    m_notice->Announce(QString::fromStdWString(SpokenOutcome(outcome.message)));
    if (!isActiveWindow() && m_attention) m_attention();
}

}  // namespace vexlo
