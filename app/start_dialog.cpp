#include "app/start_dialog.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/native.h"
#include "platform/startup.h"
#include "ui/qt/qt_dialog.h"

namespace vexlo {
namespace {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int RunDialog(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(
            stderr,
            "vexlo: no display to open the window on.\n"
            "Start it from a desktop session, or under a virtual display:\n"
            "    xvfb-run build/vexlo\n"
            "To convert without a window: vexlo convert SOURCE DESTINATION (see vexlo --help).\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexlo"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    QApplication::setDesktopFileName(QStringLiteral("vexlo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vexlo.svg")));

    // Recorded before the dialog runs: ffmpeg is looked for there, and it is the work
    // directory when no path names one.
    const std::wstring startDir = CurrentDirectory();
    QtVexloDialog dialog({NativeHostStyle(), &NativeCodec(), &NativeFiles(), &NativeLauncher()},
                         startDir);
    dialog.exec();
    return 0;
}

}  // namespace vexlo
