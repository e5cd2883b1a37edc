// vexlo-cli.exe: the command-line mode on Windows. The arguments arrive as UTF-16 and go
// on in WTF-8, which keeps every name the system allows.
#include <windows.h>

#include <string>
#include <vector>

#include "frontends/cli/command_line.h"
#include "platform/startup.h"
#include "platform/terminal.h"

int wmain(int argc, wchar_t** argv) {
    if (!vexlo::OpenClosedStandardStreams()) return 1;
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(vexlo::ArgumentBytes(argv[i]));
    std::vector<char*> pointers;
    for (auto& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return vexlo::RunCommandLine(argc, pointers.data(), "vexlo-cli", false);
}
