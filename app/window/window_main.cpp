// The window's library: the Qt dialog, loaded by `vexlo` (app/start_dialog.cpp) once it
// knows a window is to open and there is a display to open it on.
#include <QApplication>
#include <string>
#include <vector>

#include "app/window_entry.h"
#include "core/common/version.h"
#include "frontends/qt/qt_dialog.h"
#include "platform/native.h"
#include "platform/startup.h"

extern "C" __attribute__((visibility("default"))) int vexlo_window_main(int argc, char** argv) {
    using namespace vexlo;
    std::vector<std::wstring> files;
    for (int i = 1; i < argc; ++i) files.push_back(NativeCodec().FromEightBit(argv[i]));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexlo"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QApplication::setDesktopFileName(QStringLiteral("vexlo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vexlo.svg")));

    // Recorded before the dialog runs: ffmpeg is looked for there, and it is the work
    // directory when no path names one.
    const std::wstring startDir = CurrentDirectory();
    QtVexloDialog dialog(NativeServices(), startDir);
    // The names' bytes, decoded the way every name from the system is. Taken before
    // QApplication may have removed its own options from the arguments.
    dialog.Logic().OpenWith(files);
    dialog.exec();
    return 0;
}
