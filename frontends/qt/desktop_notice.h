// What the Qt window asks of the desktop over the session bus: a notification at a run's
// end, and a file shown in the file manager. Each is left undone, without a word, where
// there is no bus or no service that does it.
#pragma once

#include <QString>

namespace vexlo {

// A notification of the freedesktop notification service: `summary` and `body`, sent
// without waiting for an answer.
void NotifyDesktop(const QString& application, const QString& summary, const QString& body);

// Asks the file manager that implements org.freedesktop.FileManager1 to show the folder of
// `fileUrl` with the file selected; false where none is running.
bool ShowItemInFileManager(const QString& fileUrl);

}  // namespace vexlo
