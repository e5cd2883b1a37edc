// Vexlo.exe: records the start-up directory, takes the files it was started on (a file
// manager's "Open with", files dropped on the program's icon; several are queued), prepares
// the log pane's rich-edit control and the progress bar, runs the main dialog modally and
// ends when it closes. A conversion still running then goes on in its own console, and its
// files stay.
#include <objbase.h>

#include "frontends/win32/win32_dialog.h"
#include "platform/native.h"
#include "platform/startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (!vexlo::OpenClosedStandardStreams()) return 1;
    // Libraries loaded by name come from the system directory only, never from the
    // directory of the program or of the user's files.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    const std::wstring startDir = vexlo::CurrentDirectory();

    // The log pane's class, RichEdit20W; without it the dialog cannot be created.
    LoadLibraryExW(L"riched20.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // The file choosers are COM objects of the shell.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    {
        vexlo::Win32Dialog dialog(vexlo::NativeServices(), startDir);
        dialog.OpenOnShow(
            vexlo::FilesToOpen(vexlo::ProgramArguments(GetCommandLineW()), vexlo::NativeFiles()));
        dialog.DoModal();
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}
