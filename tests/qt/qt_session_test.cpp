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
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <mutex>
#include <vector>

#include "qt/qt_fixture.h"

namespace vexlo {
namespace {

using test::QtDialog;

// Takes every call made to it, from the bus's thread. A notification server's
// GetCapabilities gets `capabilities`, at once or, held, when the test releases it.
class StandInService : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusMessage reply = message.createReply();
        const std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(message);
        if (message.member() == QStringLiteral("GetCapabilities")) {
            reply << capabilities_;
            if (hold_) {
                held_.push_back(reply);
                return true;
            }
        }
        connection.send(reply);
        return true;
    }
    void Answer(const QStringList& capabilities, bool hold) {
        const std::lock_guard<std::mutex> lock(mutex_);
        capabilities_ = capabilities;
        hold_ = hold;
    }
    void ReleaseHeld(const QDBusConnection& connection) {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const QDBusMessage& reply : held_) connection.send(reply);
        held_.clear();
        hold_ = false;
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
    QStringList capabilities_{QStringLiteral("body")};
    bool hold_ = false;
    std::vector<QDBusMessage> held_;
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
    // The stand-in converter writes its output, `destination`, then waits for `go`.
    void RunConverting(bool behind, const QString& destination = QStringLiteral("clip.ts")) {
        ConvertWithStandIn("while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.05; done\n",
                           destination);
        // Right after a run, CONVERT ignores clicks a moment.
        ASSERT_TRUE(dialog.Logic().IsRunInProgress() ||
                    ClickConvertUntil([&] { return dialog.Logic().IsRunInProgress(); }));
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
    ASSERT_TRUE(WaitFor([&] { return !catcher.opened.empty(); }, 5000));
    ASSERT_EQ(catcher.opened.size(), 1u);
    EXPECT_EQ(catcher.opened.front(), QUrl::fromLocalFile(QString::fromStdWString(dir.wide())));
}

// A server that takes markup in the body gets the file's name escaped, so that it shows as
// it is; one that takes none gets it as it is. The window goes on while the server is slow
// to say which it is, and notifies once it has.
TEST_F(SessionBus, TheBodyIsEscapedForAServerThatTakesMarkup) {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    ASSERT_TRUE(Offer(QStringLiteral("org.freedesktop.Notifications"),
                      QStringLiteral("/org/freedesktop/Notifications")));
    const QString name = QStringLiteral("<b>x<b> & y.ts");
    const QString saved = QString::fromStdWString(dir.wide()) + QLatin1Char('/') + name;
    struct Case {
        QStringList capabilities;
        QString body;
    };
    const Case cases[] = {
        {{QStringLiteral("body"), QStringLiteral("body-markup")},
         QStringLiteral("Saved as ") + QString::fromStdWString(dir.wide()) +
             QStringLiteral("/&lt;b&gt;x&lt;b&gt; &amp; y.ts (2 bytes)")},
        {{QStringLiteral("body")},
         QStringLiteral("Saved as ") + saved + QStringLiteral(" (2 bytes)")},
    };
    std::size_t told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capabilities.join(QLatin1Char(' ')).toStdString());
        service_.Answer(c.capabilities, true);
        RunConverting(true, name);
        ASSERT_TRUE(
            WaitFor([&] { return service_.Calls("GetCapabilities").size() == told + 1; }, 5000));
        // Unanswered, the question holds nothing up.
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        EXPECT_TRUE(WaitFor([&] { return turned; }, 5000));
        EXPECT_EQ(service_.Calls("Notify").size(), told);
        service_.ReleaseHeld(bus);
        ASSERT_TRUE(WaitFor([&] { return service_.Calls("Notify").size() == told + 1; }, 5000));
        EXPECT_EQ(service_.Calls("Notify").back().arguments().value(4).toString(), c.body);
        ++told;
        std::filesystem::remove(dir / name.toStdString());
    }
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
