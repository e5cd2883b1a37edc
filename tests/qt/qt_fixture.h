// The Qt window on Qt's offscreen platform, shown and active, over a temporary
// start-up directory.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <functional>

#include "frontends/qt/log_pane.h"
#include "frontends/qt/qt_dialog.h"
#include "platform/native.h"
#include "support/native_run.h"
#include "support/temp_dir.h"

namespace vexlo::test {

class QtDialog : public ::testing::Test {
protected:
    QtDialog() : dialog(NativeServices(), dir.wide()) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    QWidget* C(int id) { return dialog.Control(id); }
    QLineEdit* Edit(int id) { return static_cast<QLineEdit*>(C(id)); }
    LogPane* Pane() { return static_cast<LogPane*>(C(IDC_LOG)); }
    static bool WaitFor(const std::function<bool()>& condition, int ms) {
        return QTest::qWaitFor(condition, ms);
    }
    // CONVERT (STOP) ignores clicks for a moment after it changed its meaning, as the
    // second click of a double click: clicks until one is taken, that is until `taken`.
    bool ClickConvertUntil(const std::function<bool()>& taken) {
        return WaitFor(
            [&] {
                QTest::mouseClick(C(IDOK), Qt::LeftButton);
                return taken();
            },
            5000);
    }
    // Installs a stand-in converter with `body`, names clip.mp4 and `destination` in the
    // start-up directory, and clicks CONVERT once the input watch has enabled it.
    void ConvertWithStandIn(const std::string& body,
                            const QString& destination = QStringLiteral("clip.ts")) {
        InstallStandIn(dir, body);
        WriteFile(dir / "clip.mp4", "video");
        Edit(IDC_EDIT_SOURCE)->setText(QString::fromStdWString(dir.Wide("clip.mp4")));
        Edit(IDC_EDIT_DEST)->setText(destination);
        ASSERT_TRUE(WaitFor([&] { return C(IDOK)->isEnabled(); }, 1000));
        QTest::mouseClick(C(IDOK), Qt::LeftButton);
    }

    TempDir dir;
    QtVexloDialog dialog;
};

}  // namespace vexlo::test
