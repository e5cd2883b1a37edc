// Vexlo: with arguments it converts from the command line, without them it opens the window.
#include "app/start_dialog.h"
#include "frontends/cli/command_line.h"

int main(int argc, char** argv) {
    if (argc > 1) return vexlo::RunCommandLine(argc, argv);
    return vexlo::RunDialog(argc, argv);
}
