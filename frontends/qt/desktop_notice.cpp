#include "frontends/qt/desktop_notice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace vexlo {
namespace {

// Only a service that is there is called: a call to one that is not would have the bus try
// to start it, and the window does not wait for that.
bool ServiceRunning(const QDBusConnection& bus, const QString& service) {
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    const auto registered = bus.interface()->isServiceRegistered(service);
    return registered.isValid() && registered.value();
}

}  // namespace

void NotifyDesktop(const QString& application, const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    if (!ServiceRunning(bus, service)) return;
    QDBusMessage notify =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                       service, QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1:
    // the server's default).
    notify << application << 0U << QStringLiteral("video-x-generic") << summary << body
           << QStringList() << QVariantMap() << -1;
    (void)bus.send(notify);
}

bool ShowItemInFileManager(const QString& fileUrl) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    if (!ServiceRunning(bus, service)) return false;
    QDBusMessage show =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                       service, QStringLiteral("ShowItems"));
    show << QStringList{fileUrl} << QString();
    return bus.send(show);
}

}  // namespace vexlo
