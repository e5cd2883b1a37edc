// What the Qt window asks of the desktop over the session bus: a notification at a run's
// end, and a file shown in the file manager. Each is left undone, without a word, where
// there is no bus or no service that does it. The window never waits for the bus: the
// answers come later, in its event loop.
#pragma once

#include <QString>
#include <functional>

namespace vexlo {

// A notification of the freedesktop notification service: `summary` and `body`, both
// plain text.
void NotifyDesktop(const QString& application, const QString& summary, const QString& body);

// Asks the file manager that implements org.freedesktop.FileManager1 to show the folder of
// `fileUrl` with the file selected; `otherwise` runs where none is running.
void ShowItemInFileManager(const QString& fileUrl, std::function<void()> otherwise);

}  // namespace vexlo
