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
    Win32ConverterRun(HANDLE process, HANDLE job, HANDLE script)
        : process_(process), job_(job), script_(script) {}
    ~Win32ConverterRun() override {
        CloseHandle(process_);
        if (job_) CloseHandle(job_);
        ReleaseScript();
    }

    std::optional<ConverterExit> Poll() override {
        if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return std::nullopt;
        ReleaseScript();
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
    void ReleaseScript() {
        if (script_ != INVALID_HANDLE_VALUE) CloseHandle(script_);
        script_ = INVALID_HANDLE_VALUE;
    }

    HANDLE process_;
    HANDLE job_;
    HANDLE script_;  // held open so that no one changes or replaces the script meanwhile
};

// A lock file that no other opener may share, gone when the program closes it.
class Win32RunLock : public RunLock {
public:
    explicit Win32RunLock(HANDLE h) : h_(h) {}
    ~Win32RunLock() override { CloseHandle(h_); }
    Win32RunLock(const Win32RunLock&) = delete;
    Win32RunLock& operator=(const Win32RunLock&) = delete;

private:
    HANDLE h_;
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

    // Held by the program only: a converter that runs on after the program has ended
    // no longer keeps the directory.
    LockResult LockWorkDirectory(const std::wstring& directory) override {
        const DWORD attributes = GetFileAttributesW(directory.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return {LockResult::Status::NoDirectory, nullptr, {}};
        }
        const std::wstring name = directory + L"\\.vexlo.lock";
        HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_SHARING_VIOLATION) return {LockResult::Status::Busy, nullptr, {}};
            return {LockResult::Status::Failed, nullptr, win32::ErrorText(error)};
        }
        return {LockResult::Status::Locked, std::make_unique<Win32RunLock>(h), {}};
    }

    LaunchResult Launch(const std::wstring& scriptPath, const FileIdentity& expected,
                        RunLock*) override {
        // On the interpreter's command line a % would expand a variable and a " end the name.
        if (scriptPath.find_first_of(L"%\"") != std::wstring::npos) {
            return {nullptr, L"the script's path holds a % or a \""};
        }
        // Held with reading shared only: the script stays the file that was written.
        HANDLE script = CreateFileW(scriptPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (script == INVALID_HANDLE_VALUE) return {nullptr, win32::ErrorText(GetLastError())};
        BY_HANDLE_FILE_INFORMATION file{};
        if (!GetFileInformationByHandle(script, &file) ||
            FileIdentity{file.dwVolumeSerialNumber,
                         (static_cast<std::uint64_t>(file.nFileIndexHigh) << 32) |
                             file.nFileIndexLow} != expected) {
            CloseHandle(script);
            return {nullptr, L"the converter script was replaced by another file"};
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
            const DWORD error = GetLastError();
            CloseHandle(script);
            return {nullptr, win32::ErrorText(error)};
        }
        HANDLE job = CreateJobObjectW(nullptr, nullptr);
        if (job && !AssignProcessToJobObject(job, info.hProcess)) {
            CloseHandle(job);
            job = nullptr;
        }
        ResumeThread(info.hThread);
        CloseHandle(info.hThread);
        return {std::make_unique<Win32ConverterRun>(info.hProcess, job, script), {}};
    }
};

}  // namespace

ProcessLauncher& NativeLauncher() {
    static Win32Launcher launcher;
    return launcher;
}

}  // namespace vexlo
