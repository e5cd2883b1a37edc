// Takes the README's picture: the dialog after a real conversion of a short clip.
// Usage: vexlo_screenshot OUTPUT.png WORKDIR   (WORKDIR holds clip.mp4)
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "frontends/qt/qt_dialog.h"
#include "platform/native.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString work = QString::fromLocal8Bit(argv[2]);
    vexlo::QtVexloDialog dialog(vexlo::NativeServices(), work.toStdWString());
    dialog.show();
    static_cast<QLineEdit*>(dialog.Control(vexlo::IDC_EDIT_SOURCE))->setText(work + "/clip.mp4");
    static_cast<QLineEdit*>(dialog.Control(vexlo::IDC_EDIT_DEST))->setText(work + "/clip.ts");
    if (!QTest::qWaitFor([&] { return dialog.Control(vexlo::IDOK)->isEnabled(); }, 2000)) return 1;
    dialog.Logic().OnBnClickedConvert();
    if (!QTest::qWaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 120000)) return 1;
    QTest::qWait(400);
    return dialog.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
