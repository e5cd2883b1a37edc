// Vexlo: with arguments it converts from the command line, without them it opens the window.
#include "frontends/cli/command_line.h"
#include "app/start_dialog.h"

int main(int argc, char** argv) {
    if (argc > 1) return vexlo::RunCommandLine(argc, argv);
    return vexlo::RunDialog(argc, argv);
}
