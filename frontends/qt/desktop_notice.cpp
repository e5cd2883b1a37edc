#include "frontends/qt/desktop_notice.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>
#include <utility>

namespace vexlo {
namespace {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");

// Calls a service without waiting for its answer, which `answered` gets later on the
// window's thread (an error where there is no bus). Only a service that is there is called:
// one that is not would have the bus try to start it, and the window waits for nothing.
void CallRunning(QDBusMessage call, std::function<void(const QDBusMessage&)> answered) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        answered(call.createErrorReply(QDBusError::Disconnected, QString()));
        return;
    }
    call.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* done) {
                         done->deleteLater();
                         answered(done->reply());
                     });
}

// A server that takes markup in a notification's body reads "&", "<" and ">" as markup;
// escaped, a file's name shows as it is. One that does not shows the body as it comes.
QString EscapedMarkup(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&')) {
            escaped += QStringLiteral("&amp;");
        } else if (c == QLatin1Char('<')) {
            escaped += QStringLiteral("&lt;");
        } else if (c == QLatin1Char('>')) {
            escaped += QStringLiteral("&gt;");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

// The server says first whether it takes markup in the body; a server that does not answer
// gets no notification.
void NotifyDesktop(const QString& application, const QString& summary, const QString& body) {
    const QDBusMessage capabilities = QDBusMessage::createMethodCall(
        kNotifications, QStringLiteral("/org/freedesktop/Notifications"), kNotifications,
        QStringLiteral("GetCapabilities"));
    CallRunning(capabilities, [application, summary, body](const QDBusMessage& answer) {
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return;
        const bool markup =
            answer.arguments().front().toStringList().contains(QStringLiteral("body-markup"));
        QDBusMessage notify = QDBusMessage::createMethodCall(
            kNotifications, QStringLiteral("/org/freedesktop/Notifications"), kNotifications,
            QStringLiteral("Notify"));
        notify.setAutoStartService(false);
        // app_name, replaces_id, app_icon, summary (never markup), body, actions, hints,
        // expire_timeout (-1: the server's default).
        notify << application << 0U << QStringLiteral("video-x-generic") << summary
               << (markup ? EscapedMarkup(body) : body) << QStringList() << QVariantMap() << -1;
        (void)QDBusConnection::sessionBus().send(notify);
    });
}

void ShowItemInFileManager(const QString& fileUrl, std::function<void()> otherwise) {
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusMessage show =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                       service, QStringLiteral("ShowItems"));
    show << QStringList{fileUrl} << QString();
    CallRunning(show, [otherwise = std::move(otherwise)](const QDBusMessage& answer) {
        // A file manager that is slow to answer may still show the file: a second window
        // then would be one too many.
        const QDBusError error(answer);
        if (answer.type() == QDBusMessage::ErrorMessage && error.type() != QDBusError::NoReply &&
            error.type() != QDBusError::Timeout) {
            otherwise();
        }
    });
}

}  // namespace vexlo
