#include <windows.h>

#include <cwchar>

#include "platform/process.h"
#include "platform/win32/win32_text.h"

namespace vexlo {
namespace {

// The command interpreter that runs the script: COMSPEC, else cmd.exe from the search path.
std::wstring Interpreter() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"COMSPEC", buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH && GetFileAttributesW(buffer) != INVALID_FILE_ATTRIBUTES)
        return buffer;
    const DWORD m = SearchPathW(nullptr, L"cmd.exe", nullptr, MAX_PATH, buffer, nullptr);
    return m > 0 && m < MAX_PATH ? std::wstring(buffer) : std::wstring(L"cmd.exe");
}

// The script's interpreter and ffmpeg under it, in one job so that Stop ends both. The
// job does not end with the program: a conversion goes on when the window closes.
class Win32ConverterRun : public ConverterRun {
public:
    Win32ConverterRun(HANDLE process, HANDLE job) : process_(process), job_(job) {}
    ~Win32ConverterRun() override {
        CloseHandle(process_);
        if (job_) CloseHandle(job_);
    }

    std::optional<ConverterExit> Poll() override {
        if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return ConverterExit{ConverterExit::Kind::Exited, static_cast<int>(code)};
    }

    void Stop() override {
        if (Poll()) return;
        if (job_)
            TerminateJobObject(job_, 1);
        else
            TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 5000);
    }

private:
    HANDLE process_;
    HANDLE job_;
};

class Win32Launcher : public ProcessLauncher {
public:
    // ffmpeg.exe in the start-up directory, as the program has always expected it.
    ConverterLocation LocateConverter(const std::wstring& startDir) override {
        ConverterLocation where;
        where.searched = startDir;
        const std::wstring path = startDir + L"\\ffmpeg.exe";
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            where.path = path;
        }
        return where;
    }

    LaunchResult Launch(const std::wstring& scriptPath) override {
        // On the interpreter's command line a % would expand a variable and a " end the name.
        if (scriptPath.find_first_of(L"%\"") != std::wstring::npos) {
            return {nullptr, L"the script's path holds a % or a \""};
        }
        std::wstring command = L"\"" + Interpreter() + L"\" /d /s /c \"\"" + scriptPath + L"\"\"";

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWMINNOACTIVE;  // a minimised window of its own
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                            CREATE_NEW_CONSOLE | HIGH_PRIORITY_CLASS | CREATE_SUSPENDED, nullptr,
                            nullptr, &startup, &info)) {
            return {nullptr, win32::ErrorText(GetLastError())};
        }
        HANDLE job = CreateJobObjectW(nullptr, nullptr);
        if (job && !AssignProcessToJobObject(job, info.hProcess)) {
            CloseHandle(job);
            job = nullptr;
        }
        ResumeThread(info.hThread);
        CloseHandle(info.hThread);
        return {std::make_unique<Win32ConverterRun>(info.hProcess, job), {}};
    }
};

}  // namespace

ProcessLauncher& NativeLauncher() {
    static Win32Launcher launcher;
    return launcher;
}

}  // namespace vexlo
