// How the Qt window fits the desktop: files dropped on it, the progress in its title, and
// attention asked for when a run ends behind another window.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include "core/common/utf8.h"
#include "core/dialog/progress.h"
#include "frontends/qt/outcome_notice.h"
#include "frontends/qt/qt_dialog.h"

namespace vexlo {
namespace {

// The first local file a drag carries; empty for text, remote addresses and the like. The
// name comes from the address's own bytes, decoded as every name from the system is: Qt's
// decoding would turn a byte that is not UTF-8 into U+FFFD, which names another file.
std::wstring DraggedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QByteArray bytes =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        return DecodeUtf8(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            InvalidByte::Escape);
    }
    return {};
}

}  // namespace

void QtVexloDialog::dragEnterEvent(QDragEnterEvent* event) {
    if (!DraggedFile(event->mimeData()).empty()) event->acceptProposedAction();
}

void QtVexloDialog::dropEvent(QDropEvent* event) {
    const std::wstring file = DraggedFile(event->mimeData());
    if (file.empty()) return;
    event->acceptProposedAction();
    m_dlg->OnDropFile(IDC_EDIT_SOURCE, file);
}

// The edit boxes take drops themselves (as text); a file goes to the dialog's logic instead.
bool QtVexloDialog::HandleDrag(QObject* watched, QEvent* event) {
    const bool drag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
                      event->type() == QEvent::Drop;
    if (!drag || qobject_cast<QLineEdit*>(watched) == nullptr) return false;
    auto* dropEvent = static_cast<QDropEvent*>(event);
    const std::wstring file = DraggedFile(dropEvent->mimeData());
    if (file.empty()) return false;
    dropEvent->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        const int id = watched == Control(IDC_EDIT_DEST) ? IDC_EDIT_DEST : IDC_EDIT_SOURCE;
        m_dlg->OnDropFile(id, file);
    }
    return true;
}

void QtVexloDialog::ShowProgressInTitle(const Progress& progress) {
    if (!m_dlg || !m_dlg->IsRunInProgress()) return;
    setWindowTitle(QString::fromStdWString(RunCaption(progress.Percent())));
}

void QtVexloDialog::OnRunEnded(const RunOutcome& outcome) {
    setWindowTitle(QString::fromStdWString(DialogCaption()));
    m_notice->Announce(QString::fromStdWString(SpokenOutcome(outcome.message)));
    if (!isActiveWindow() && m_attention) m_attention();
}

}  // namespace vexlo
