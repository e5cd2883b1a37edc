// Takes the pictures in docs/: the dialog after a real conversion of a short clip, or with
// "queue" a queue of three spots under way, the second file a third of the way through.
// Usage: vexlo_screenshot OUTPUT.png WORKDIR [queue]
//   (WORKDIR holds clip.mp4, and spot-1.mp4 to spot-3.mp4 for a queue)
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "frontends/qt/qt_dialog.h"
#include "platform/native.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString work = QString::fromLocal8Bit(argv[2]);
    vexlo::QtVexloDialog dialog(vexlo::NativeServices(), work.toStdWString());
    dialog.show();
    if (argc > 3 && QString::fromLocal8Bit(argv[3]) == QStringLiteral("queue")) {
        std::vector<std::wstring> spots;
        for (const char* name : {"/spot-1.mp4", "/spot-2.mp4", "/spot-3.mp4"}) {
            spots.push_back((work + QString::fromLatin1(name)).toStdWString());
        }
        dialog.Logic().OpenWith(spots);
        if (!QTest::qWaitFor([&] { return dialog.Control(vexlo::IDOK)->isEnabled(); }, 2000)) {
            return 1;
        }
        dialog.Logic().OnBnClickedConvert();
        const std::wstring second = (work + QStringLiteral("/spot-2.ts")).toStdWString();
        const bool underWay = QTest::qWaitFor(
            [&] {
                return dialog.Logic().IsRunInProgress() && dialog.Logic().OutputPath() == second &&
                       dialog.Logic().CurrentProgress().Percent() >= 33;
            },
            120000);
        if (!underWay) return 1;
        const bool saved = dialog.grab().save(QString::fromLocal8Bit(argv[1]));
        dialog.Logic().StopRun();
        return saved ? 0 : 1;
    }
    static_cast<QLineEdit*>(dialog.Control(vexlo::IDC_EDIT_SOURCE))->setText(work + "/clip.mp4");
    static_cast<QLineEdit*>(dialog.Control(vexlo::IDC_EDIT_DEST))->setText(work + "/clip.ts");
    if (!QTest::qWaitFor([&] { return dialog.Control(vexlo::IDOK)->isEnabled(); }, 2000)) return 1;
    dialog.Logic().OnBnClickedConvert();
    if (!QTest::qWaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 120000)) return 1;
    QTest::qWait(400);
    return dialog.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
