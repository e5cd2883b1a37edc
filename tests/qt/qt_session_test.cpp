// The Qt window and the desktop's session bus, on a private bus (dbus-run-session): a run
// that ends behind another window is told as a notification, "Open folder" asks the file
// manager to show the file, and without a file manager the folder goes to the desktop's
// handler of file addresses. The services are stand-ins the test registers on the bus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>
#include <filesystem>
#include <mutex>
#include <vector>

#include "qt/qt_fixture.h"

namespace vexlo {
namespace {

using test::QtDialog;

// Takes every call made to it, from the bus's thread.
class StandInService : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(message);
        }
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
    std::vector<QDBusMessage> Calls(const QString& member) const {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::vector<QDBusMessage> made;
        for (const QDBusMessage& call : calls_) {
            if (call.member() == member) made.push_back(call);
        }
        return made;
    }

private:
    mutable std::mutex mutex_;
    std::vector<QDBusMessage> calls_;
};

// The desktop's handler of file addresses, for QDesktopServices::openUrl.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened.push_back(url); }
};

class SessionBus : public QtDialog {
protected:
    SessionBus() : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stand-ins")) {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    }
    ~SessionBus() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-ins"));
    }
    bool Offer(const QString& service, const QString& path) {
        return bus.registerVirtualObject(path, &service_) && bus.registerService(service);
    }
    // The stand-in converter writes its output, then waits for `go`.
    void RunConverting(bool behind) {
        ConvertWithStandIn("while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.05; done\n");
        ASSERT_TRUE(dialog.Logic().IsRunInProgress());
        QWidget other;
        if (behind) {
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        }
        test::WriteFile(dir / "go", "");
        ASSERT_TRUE(WaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 10000));
        other.hide();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        std::filesystem::remove(dir / "go");
    }
    void OpenFolder() {
        ASSERT_TRUE(C(IDC_OPEN_FOLDER)->isEnabled());
        QTest::mouseClick(C(IDC_OPEN_FOLDER), Qt::LeftButton);
    }

    QDBusConnection bus;
    StandInService service_;
    UrlCatcher catcher;
};

TEST_F(SessionBus, TheDesktopIsToldOfARunEndingBehindAndShowsTheFile) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    ASSERT_TRUE(Offer(QStringLiteral("org.freedesktop.Notifications"),
                      QStringLiteral("/org/freedesktop/Notifications")));
    ASSERT_TRUE(Offer(QStringLiteral("org.freedesktop.FileManager1"),
                      QStringLiteral("/org/freedesktop/FileManager1")));
    const QString saved = QString::fromStdWString(dir.Wide("clip.ts"));

    RunConverting(true);
    ASSERT_TRUE(WaitFor([&] { return service_.Calls("Notify").size() == 1; }, 5000));
    const QList<QVariant> told = service_.Calls("Notify").front().arguments();
    ASSERT_EQ(told.size(), 8);
    EXPECT_EQ(told[3].toString(), QStringLiteral("Conversion OK"));
    EXPECT_EQ(told[4].toString(),
              QStringLiteral("Saved as ") + saved + QStringLiteral(" (2 bytes)"));

    // In front of the user, the end is not told. The bus keeps one sender's calls in order:
    // once "Open folder"'s call has come, a notification sent before it would have too.
    std::filesystem::remove(dir / "clip.ts");
    ASSERT_TRUE(ClickConvertUntil([&] { return dialog.Logic().IsRunInProgress(); }));
    test::WriteFile(dir / "go", "");
    ASSERT_TRUE(WaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 10000));
    OpenFolder();
    ASSERT_TRUE(WaitFor([&] { return service_.Calls("ShowItems").size() == 1; }, 5000));
    EXPECT_EQ(service_.Calls("Notify").size(), 1u);
    const QList<QVariant> shown = service_.Calls("ShowItems").front().arguments();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].toStringList(), QStringList{QUrl::fromLocalFile(saved).toString()});
    EXPECT_TRUE(catcher.opened.empty());

    // Without a file manager on the bus the desktop opens the folder.
    ASSERT_TRUE(bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1")));
    OpenFolder();
    ASSERT_EQ(catcher.opened.size(), 1u);
    EXPECT_EQ(catcher.opened.front(), QUrl::fromLocalFile(QString::fromStdWString(dir.wide())));
}

}  // namespace
}  // namespace vexlo

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "qt_session_test.moc"
