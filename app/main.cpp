// Vexlo: without arguments it opens the window, with files it opens the window on them (a
// file manager's "Open with"; several are queued), with a subcommand or an option it
// converts from the command line.
#include "app/start_dialog.h"
#include "frontends/cli/command_line.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
    if (!vexlo::OpenClosedStandardStreams()) return 1;
    if (vexlo::WantsCommandLine(argc, argv)) return vexlo::RunCommandLine(argc, argv);
    return vexlo::RunDialog(argc, argv);
}
