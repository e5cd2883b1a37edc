#include "app/start_dialog.h"

#include <QApplication>
#include <cstdio>

#include "core/common/version.h"
#include "frontends/qt/qt_dialog.h"
#include "platform/native.h"
#include "platform/startup.h"
#include "platform/terminal.h"

namespace vexlo {
int RunDialog(int argc, char** argv, const char* file) {
    if (!HasDisplay()) {
        std::fprintf(
            stderr,
            "vexlo: no display to open the window on.\n"
            "Start it from a desktop session, or under a virtual display:\n"
            "    xvfb-run vexlo\n"
            "To convert without a window: vexlo convert SOURCE DESTINATION (see vexlo --help).\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexlo"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QApplication::setDesktopFileName(QStringLiteral("vexlo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vexlo.svg")));

    // Recorded before the dialog runs: ffmpeg is looked for there, and it is the work
    // directory when no path names one.
    const std::wstring startDir = CurrentDirectory();
    QtVexloDialog dialog(NativeServices(), startDir);
    // The name's bytes, decoded the way every name from the system is.
    if (file != nullptr) dialog.Logic().OpenWith(NativeCodec().FromEightBit(file));
    dialog.exec();
    return 0;
}

}  // namespace vexlo
