#include "app/start_dialog.h"

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "core/common/messages.h"
#include "core/common/version.h"
#include "frontends/qt/qt_dialog.h"
#include "platform/native.h"
#include "platform/startup.h"
#include "platform/terminal.h"

namespace vexlo {
int RunDialog(int argc, char** argv) {
    if (!HasDisplay()) {
        WriteText(stderr, messages::kNoDisplay);
        return 1;
    }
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

}  // namespace vexlo
