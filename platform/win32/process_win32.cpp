#include <windows.h>

#include <atomic>
#include <cwchar>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/converter_search.h"
#include "platform/process.h"
#include "platform/win32/win32_text.h"

namespace vexlo {
namespace {

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring SystemDirectory() {
    wchar_t buffer[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring(L"C:\\Windows\\System32");
}

// The command interpreter that runs the script: COMSPEC, else the system's cmd.exe. Never
// one found through the search path, which starts in the current directory.
std::wstring Interpreter() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"COMSPEC", buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH && IsFile(buffer)) return buffer;
    return SystemDirectory() + L"\\cmd.exe";
}

// The interpreter reads the script's path from a variable of its own: it expands a % in
// its command line once, and never again in what a variable's value brought, so a folder
// named "100% sure" (or "%OS%") reaches it unchanged.
constexpr const wchar_t* kScriptVariable = L"VEXLO_CONVERTER_SCRIPT";

// This program's environment with `name` set to `value`, in the sorted order the system
// keeps its own blocks in.
std::vector<wchar_t> EnvironmentWith(const wchar_t* name, const std::wstring& value) {
    std::vector<std::wstring> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* p = block; *p != L'\0'; p += wcslen(p) + 1) entries.emplace_back(p);
        FreeEnvironmentStringsW(block);
    }
    const std::wstring prefix = std::wstring(name) + L"=";
    const auto nameOf = [](const std::wstring& entry) {
        // A leading = belongs to the name (the hidden per-drive directories, "=C:=C:\...").
        const std::size_t equals = entry.find(L'=', 1);
        return entry.substr(0, equals == std::wstring::npos ? entry.size() : equals);
    };
    std::erase_if(entries, [&](const std::wstring& entry) {
        const std::wstring own = nameOf(entry);
        return CompareStringOrdinal(own.c_str(), static_cast<int>(own.size()), name, -1, TRUE) ==
               CSTR_EQUAL;
    });
    auto at = entries.begin();
    while (at != entries.end()) {
        const std::wstring own = nameOf(*at);
        if (CompareStringOrdinal(own.c_str(), static_cast<int>(own.size()), name, -1, TRUE) ==
            CSTR_GREATER_THAN) {
            break;
        }
        ++at;
    }
    entries.insert(at, prefix + value);
    std::vector<wchar_t> out;
    for (const std::wstring& entry : entries) {
        out.insert(out.end(), entry.begin(), entry.end());
        out.push_back(L'\0');
    }
    out.push_back(L'\0');
    return out;
}

// Wine's cmd.exe, unlike Windows', expands a variable's value once more: there a name
// that spells a variable set in the environment (%OS%) would be read as its value. The
// first such spelling, or nothing.
std::wstring VariableSpelledUnderWine(const std::wstring& path) {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return {};
    for (std::size_t open = path.find(L'%'); open != std::wstring::npos;) {
        const std::size_t close = path.find(L'%', open + 1);
        if (close == std::wstring::npos) break;
        const std::wstring name = path.substr(open + 1, close - open - 1);
        if (!name.empty() && GetEnvironmentVariableW(name.c_str(), nullptr, 0) > 0) {
            return path.substr(open, close - open + 1);
        }
        open = close;
    }
    return {};
}

bool EndsWithName(const std::wstring& path, const wchar_t* name) {
    const std::size_t length = wcslen(name);
    if (path.size() < length) return false;
    const std::size_t start = path.size() - length;
    if (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/') return false;
    return CompareStringOrdinal(path.c_str() + start, static_cast<int>(length), name,
                                static_cast<int>(length), TRUE) == CSTR_EQUAL;
}

// Whether a process that joined the run's job is the converter the script starts.
bool IsConverter(HANDLE process) {
    std::wstring image(32768, L'\0');
    DWORD size = static_cast<DWORD>(image.size());
    if (!QueryFullProcessImageNameW(process, 0, image.data(), &size)) return false;
    image.resize(size);
    return EndsWithName(image, kConverterFileName);
}

// The script's interpreter and ffmpeg under it, in a job of their own so that Stop ends
// both, and so that ffmpeg's own exit status can be learned: the interpreter's is not
// ffmpeg's (wine's cmd.exe ends a script's bare "exit" with 0 whatever came before).
// The job's completion port reports each process that joins it; a thread of the run opens
// the converter at once, before it can end and its status be lost. The job does not end
// with the program: a conversion goes on when the window closes.
class Win32ConverterRun : public ConverterRun {
public:
    Win32ConverterRun(HANDLE interpreter, DWORD interpreterId, HANDLE job, HANDLE port,
                      HANDLE script)
        : interpreter_(interpreter),
          interpreterId_(interpreterId),
          job_(job),
          port_(port),
          script_(script) {
        if (port_) watcher_ = std::thread([this] { Watch(); });
    }

    ~Win32ConverterRun() override {
        if (watcher_.joinable()) {
            PostQueuedCompletionStatus(port_, 0, kStopKey, nullptr);
            watcher_.join();
        }
        for (HANDLE member : members_) CloseHandle(member);
        if (port_) CloseHandle(port_);
        if (job_) CloseHandle(job_);
        CloseHandle(interpreter_);
        ReleaseScript();
    }

    void* ExitHandle() const override { return interpreter_; }

    // The interpreter ends once ffmpeg has returned: waiting on it wakes a loop then.
    bool WaitForExit(std::chrono::steady_clock::time_point deadline) override {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!exit_ && left.count() > 0) {
            WaitForSingleObject(interpreter_, static_cast<DWORD>(left.count()));
        }
        if (Poll()) return true;
        // The interpreter has ended but ffmpeg's arrival in the job is not handled yet:
        // the deadline, not a busy loop, brings the next look.
        std::this_thread::sleep_until(deadline);
        return Poll().has_value();
    }

    std::optional<ConverterExit> Poll() override {
        if (exit_) return exit_;
        if (WaitForSingleObject(interpreter_, 0) != WAIT_OBJECT_0) return std::nullopt;
        ReleaseScript();
        DWORD interpreterCode = 0;
        GetExitCodeProcess(interpreter_, &interpreterCode);
        if (!port_) {
            // No job to learn from: the interpreter's status is all there is.
            exit_ = ConverterExit{ConverterExit::Kind::Exited, static_cast<int>(interpreterCode)};
            return exit_;
        }
        std::lock_guard lock(mutex_);
        if (HANDLE converter = FindConverter()) {
            // The interpreter may have been ended while the converter still writes.
            if (WaitForSingleObject(converter, 0) != WAIT_OBJECT_0) return std::nullopt;
            DWORD code = 0;
            GetExitCodeProcess(converter, &code);
            exit_ = ConverterExit{ConverterExit::Kind::Exited, static_cast<int>(code)};
            return exit_;
        }
        // The converter's arrival may not be handled yet: only once the job is empty, or
        // after a grace period should it never say so, is it known that none came.
        if (!interpreterEnded_) interpreterEnded_ = GetTickCount64();
        if (!jobEmpty_ && GetTickCount64() - interpreterEnded_ < kGraceMs) return std::nullopt;
        exit_ = ConverterExit{ConverterExit::Kind::Unknown, static_cast<int>(interpreterCode)};
        return exit_;
    }

    void Stop() override {
        if (Poll()) return;  // ended already: its own status stands
        if (job_) {
            TerminateJobObject(job_, kStoppedStatus);
        } else {
            TerminateProcess(interpreter_, kStoppedStatus);
        }
        WaitForSingleObject(interpreter_, 5000);
        {
            std::lock_guard lock(mutex_);
            for (HANDLE member : members_) WaitForSingleObject(member, 5000);
        }
        ReleaseScript();
        // Ended by the stop, whatever status the system reports for it (wine's can be 0).
        exit_ = ConverterExit{ConverterExit::Kind::Exited, static_cast<int>(kStoppedStatus)};
    }

private:
    static constexpr UINT kStoppedStatus = 1;
    static constexpr ULONG_PTR kJobKey = 1;
    static constexpr ULONG_PTR kStopKey = 2;
    static constexpr ULONGLONG kGraceMs = 3000;

    void Watch() {
        for (;;) {
            DWORD message = 0;
            ULONG_PTR key = 0;
            LPOVERLAPPED detail = nullptr;
            if (!GetQueuedCompletionStatus(port_, &message, &key, &detail, INFINITE)) return;
            if (key == kStopKey) return;
            if (key != kJobKey) continue;
            if (message == JOB_OBJECT_MSG_NEW_PROCESS) {
                Adopt(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(detail)));
            } else if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
                std::lock_guard lock(mutex_);
                jobEmpty_ = true;
            }
        }
    }

    // Every process that joins the job besides the interpreter is held open, so that its
    // status outlives it. Which one is the converter is asked only later: wine knows a new
    // process's image only once it runs.
    void Adopt(DWORD processId) {
        if (processId == interpreterId_) return;
        // Wine answers the job and image questions only with the full query right.
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
        if (!process) {
            process =
                OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        }
        if (!process) return;
        // The id could in principle be another's by now: only a member of the job counts.
        BOOL inJob = FALSE;
        if (!IsProcessInJob(process, job_, &inJob) || !inJob) {
            CloseHandle(process);
            return;
        }
        std::lock_guard lock(mutex_);
        members_.push_back(process);
    }

    // Called with mutex_ held.
    HANDLE FindConverter() {
        if (!converter_) {
            for (HANDLE member : members_) {
                if (IsConverter(member)) {
                    converter_ = member;
                    break;
                }
            }
        }
        return converter_;
    }

    void ReleaseScript() {
        if (script_ != INVALID_HANDLE_VALUE) CloseHandle(script_);
        script_ = INVALID_HANDLE_VALUE;
    }

    HANDLE interpreter_;
    DWORD interpreterId_;
    HANDLE job_;
    HANDLE port_;
    std::thread watcher_;
    std::mutex mutex_;
    std::vector<HANDLE> members_;  // guarded by mutex_
    HANDLE converter_ = nullptr;   // one of members_
    bool jobEmpty_ = false;        // guarded by mutex_
    ULONGLONG interpreterEnded_ = 0;
    std::optional<ConverterExit> exit_;
    HANDLE script_;  // held open so that no one changes or replaces the script meanwhile
};

// A job whose completion port reports the processes that join it, or null handles. A tied
// job ends its processes when its last handle closes: the program holds the only one (it
// is not inherited), so the system closes it as the program ends, however it ends.
void MakeJob(bool tied, HANDLE& job, HANDLE& port) {
    job = CreateJobObjectW(nullptr, nullptr);
    if (job && tied) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits)) {
            CloseHandle(job);
            job = nullptr;
        }
    }
    port = job ? CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1) : nullptr;
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
    association.CompletionKey = reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(1));
    association.CompletionPort = port;
    if (port && !SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation,
                                         &association, sizeof association)) {
        CloseHandle(port);
        port = nullptr;
    }
}

// Copies of a run's locks for the interpreter to inherit, and ffmpeg from it, and nothing
// else of the program's: with them a lock stays taken while the conversion runs on after
// the program has ended, and goes with the last of them.
class InheritedLocks {
public:
    explicit InheritedLocks(const std::vector<RunLock*>& locks) {
        for (RunLock* lock : locks) {
            if (!lock || lock->Handle() == RunLock::kNoHandle) continue;
            // NOLINTNEXTLINE(performance-no-int-to-ptr): the lock's handle, as the system gave it
            const auto own = reinterpret_cast<HANDLE>(lock->Handle());
            HANDLE copy = nullptr;
            if (DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                                DUPLICATE_SAME_ACCESS)) {
                handles_.push_back(copy);
            }
        }
        if (handles_.empty()) return;
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buffer_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            DeleteProcThreadAttributeList(list);
            return;
        }
        list_ = list;
    }
    ~InheritedLocks() {
        if (list_) DeleteProcThreadAttributeList(list_);
        for (HANDLE h : handles_) CloseHandle(h);
    }
    InheritedLocks(const InheritedLocks&) = delete;
    InheritedLocks& operator=(const InheritedLocks&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<char> buffer_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

class Win32Launcher : public ProcessLauncher {
public:
    ConverterLocation LocateConverter(const std::wstring& startDir) override {
        return LocateConverterWith(NativeConverterFacts(), startDir);
    }

    LockResult LockWorkDirectory(const std::wstring& directory) override {
        return LockDirectory(directory);
    }

    // Every later converter's job ends them as the program ends.
    void TieConvertersToProgram() override { tied_ = true; }

    LockResult LockDestination(const std::wstring& destination) override {
        return LockDestinationFile(destination);
    }

    LaunchResult Launch(const std::wstring& scriptPath, const FileIdentity& expected,
                        const std::vector<RunLock*>& locks) override {
        const std::size_t slash = scriptPath.rfind(L'\\');
        const std::wstring folder =
            slash == std::wstring::npos ? std::wstring(L".") : scriptPath.substr(0, slash);
        if (std::wstring spelled = VariableSpelledUnderWine(scriptPath); !spelled.empty()) {
            return {nullptr,
                    {},
                    LaunchResult::Refusal::FolderSpellsVariable,
                    folder,
                    std::move(spelled)};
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
            return {nullptr, {}, LaunchResult::Refusal::ScriptReplaced};
        }
        // No AutoRun commands (/d), no delayed expansion of a ! in a name (/v:off). The
        // console first gets the code page the script is written in; if it cannot, the
        // script does not run, rather than run with its names read wrong.
        const std::wstring command = L"\"" + Interpreter() + L"\" /d /v:off /s /c \"\"" +
                                     SystemDirectory() + L"\\chcp.com\" " +
                                     std::to_wstring(win32::ScriptCodePage()) + L" >nul && \"%" +
                                     kScriptVariable + L"%\"\"";
        std::vector<wchar_t> environment = EnvironmentWith(kScriptVariable, scriptPath);

        HANDLE job = nullptr, port = nullptr;
        MakeJob(tied_, job, port);
        if (tied_ && !job) {
            CloseHandle(script);
            return {nullptr, win32::ErrorText(GetLastError()), LaunchResult::Refusal::NoJobObject};
        }

        const InheritedLocks inherited(locks);
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
        startup.StartupInfo.wShowWindow = SW_SHOWMINNOACTIVE;  // a minimised window of its own
        startup.lpAttributeList = inherited.list();
        PROCESS_INFORMATION info{};
        const DWORD flags = CREATE_NEW_CONSOLE | HIGH_PRIORITY_CLASS | CREATE_SUSPENDED |
                            CREATE_UNICODE_ENVIRONMENT |
                            (inherited.list() ? EXTENDED_STARTUPINFO_PRESENT : 0);
        const BOOL inherit = inherited.list() ? TRUE : FALSE;
        // The converter looks for libraries it loads by name in its current folder too: the
        // program's would be the user's (where a file beside the clip could be one). It runs
        // in the system's own folder, which no other user may write; the script names every
        // file in full. The current folder is also taken out of the program's own search,
        // a setting some versions of the system hand on to the processes it starts.
        SetDllDirectoryW(L"");
        const std::wstring startIn = SystemDirectory();
        std::wstring line = command;
        // Out of any job the program runs in, so that the conversion is not ended with it;
        // a job that allows no breakaway keeps it, and the run is then started inside.
        bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit,
                                      flags | CREATE_BREAKAWAY_FROM_JOB, environment.data(),
                                      startIn.c_str(), &startup.StartupInfo, &info);
        if (!started && GetLastError() == ERROR_ACCESS_DENIED) {
            line = command;
            started =
                CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit, flags,
                               environment.data(), startIn.c_str(), &startup.StartupInfo, &info);
        }
        if (!started) {
            const DWORD error = GetLastError();
            if (port) CloseHandle(port);
            if (job) CloseHandle(job);
            CloseHandle(script);
            return {nullptr, win32::ErrorText(error)};
        }
        if (job && !AssignProcessToJobObject(job, info.hProcess)) {
            const DWORD error = GetLastError();
            if (port) CloseHandle(port);
            CloseHandle(job);
            job = port = nullptr;
            // A converter that would outlive the command line is not started at all.
            if (tied_) {
                TerminateProcess(info.hProcess, kNeverStarted);
                WaitForSingleObject(info.hProcess, INFINITE);
                CloseHandle(info.hThread);
                CloseHandle(info.hProcess);
                CloseHandle(script);
                return {nullptr, win32::ErrorText(error), LaunchResult::Refusal::NotTiedToProgram};
            }
        }
        auto run =
            std::make_unique<Win32ConverterRun>(info.hProcess, info.dwProcessId, job, port, script);
        ResumeThread(info.hThread);
        CloseHandle(info.hThread);
        return {std::move(run), {}};
    }

private:
    static constexpr UINT kNeverStarted = 1;
    std::atomic<bool> tied_{false};
};

}  // namespace

ProcessLauncher& NativeLauncher() {
    static Win32Launcher launcher;
    return launcher;
}

}  // namespace vexlo
