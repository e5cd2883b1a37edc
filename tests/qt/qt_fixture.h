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

    TempDir dir;
    QtVexloDialog dialog;
};

}  // namespace vexlo::test
