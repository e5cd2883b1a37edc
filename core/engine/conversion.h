// The conversion engine: one file, from the checks before it starts to its outcome. It
// forms the job's paths, refuses what would lose anything of the user's, writes the run's
// own script and log, takes the locks, launches the converter, follows its log on the
// host's timers and ends the run, removing only what it made itself. It knows no window:
// what happens reaches its host as typed events, which the dialog renders into its
// controls, the command line into lines or JSON, and tests record.
//
// One engine runs one file at a time and is driven from one thread: its timers tick and
// the converter's end is handed to it by its host (a window's event loop, or FollowRun).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/outcome.h"
#include "core/convert/job_paths.h"
#include "core/convert/replace_guard.h"
#include "core/engine/engine_timers.h"
#include "core/monitor/log_reader.h"
#include "core/monitor/progress.h"
#include "platform/services.h"

namespace vexlo {

// What a host decides for its engine once.
struct EngineOptions {
    // The directory current at start-up, where ffmpeg is looked for first.
    std::wstring startDir;
    // When set, the directory for the converter script and the converter log in place of
    // the work directory: the command line's runs keep them out of the user's folders.
    std::wstring privateWorkDir;
    // ffmpeg writes a hidden partial file beside the destination, which takes the
    // destination's place only once converted (the command line, which a batch system may
    // kill outright): the destination never holds a cut-short output. A window's converter
    // writes the destination itself, as its script says.
    bool partialOutput = false;
};

// One file to convert, as the user gave it.
struct ConversionRequest {
    std::wstring source;
    std::wstring destination;
    // The bit-rate list's entry; an entry that is not in the list is refused.
    int rateSelection = 0;
    // A destination that holds a finished file: asked about through the host, or replaced
    // (the user was told the destination, or has said yes already).
    enum class Existing { Ask, Replace } existing = Existing::Replace;
};

// The rule every front end keeps for a request before it offers to start it, and the
// engine's first check: a source is named and the destination ends in ".ts".
bool InputsQualify(const std::wstring& source, const std::wstring& destination);

// What the engine needs of the one who drives it.
class EngineHost {
public:
    virtual ~EngineHost() = default;

    // One-shot timers; the host hands each tick back to ConversionEngine::OnTimer.
    virtual void SetTimer(unsigned id, unsigned milliseconds) = 0;
    virtual void KillTimer(unsigned id) = 0;
    // From the launch until the run's end: a descriptor that becomes readable, or a system
    // handle that is signalled, once the converter has ended; -1 and null when there is
    // none (any more). A host that can watch one calls OnConverterExited then; one that
    // cannot leaves it to the timers, which find the end a little later.
    virtual void WatchConverterExit(int /*descriptor*/, void* /*handle*/) {}
    // Whether the finished file at `path` may be replaced, for a request that asks.
    virtual bool ConfirmReplace(const std::wstring& /*path*/) { return false; }

    // The events of a run, in this order: notices, Started, then converter text and
    // progress, and Ended once. A refused request has notices and Ended only.
    //
    // A line of the engine's own before the start (an ffmpeg passed over).
    virtual void Notice(const std::wstring& text) = 0;
    // The converter runs.
    virtual void Started() {}
    // ffmpeg's log as it is read: a piece of a line, ended by a line break or not yet.
    virtual void ConverterText(const std::wstring& /*text*/, bool /*ended*/) {}
    // The progress record changed: ffmpeg's report, or an empty record at the start and
    // when a run that made nothing ends.
    virtual void Progressed(const Progress& /*progress*/) {}
    // The run's outcome with its reason.
    virtual void Ended(const RunOutcome& outcome) = 0;
};

class ConversionEngine {
public:
    ConversionEngine(EngineHost& host, Services services, EngineOptions options);
    ~ConversionEngine();
    ConversionEngine(const ConversionEngine&) = delete;
    ConversionEngine& operator=(const ConversionEngine&) = delete;

    // What Start came to: the run started, it ended at once (refused, or could not start;
    // Ended has been reported), or the user kept the existing destination (nothing reported).
    enum class StartResult { Started, Ended, Declined };
    StartResult Start(const ConversionRequest& request);

    // A tick of one of the engine's timers.
    void OnTimer(unsigned id);
    // The converter has ended: the rest of its log is read and the run finished now,
    // instead of at the next tick.
    void OnConverterExited();
    // Waits until the converter of the run in progress has ended or `deadline` has come;
    // true when it has ended. For a loop without a window system's events.
    bool WaitForConverter(std::chrono::steady_clock::time_point deadline);
    // Stops a run in progress and removes what it leaves unfinished: the converter
    // script, the converter log and the output this run's ffmpeg had begun. A converter
    // that had ended already gives its own outcome.
    void Stop();

    // A line of the converter log as progress: its reports, each ended by a carriage
    // return, taken in turn into the progress record.
    void InterpretLogLine(const std::wstring& line);

    // From the launch until the converter has ended and its log has been read.
    bool IsRunning() const { return m_converter != nullptr; }
    // How the last run ended; empty while a run is in progress or before the first.
    const std::optional<RunOutcome>& LastOutcome() const { return m_lastOutcome; }
    // Where the run in progress, or the last one, stands.
    const Progress& CurrentProgress() const { return m_progress; }
    // The run's converter log and script, once Start has formed them.
    const std::wstring& LogPath() const { return m_strLogPath; }
    const std::wstring& ScriptPath() const { return m_strScriptPath; }
    // The destination ffmpeg writes, as the last Start formed it.
    const std::wstring& OutputPath() const { return m_strOutputPath; }
    // The retries waiting for the log, and the quiet ticks while following it.
    std::int32_t RetryCount() const { return m_nRetry; }
    bool IsLogOpen() const { return m_logFile.IsOpen(); }

private:
    // The record's time before ffmpeg's first report.
    static constexpr const wchar_t* kNoTime = L"00:00:00.00";

    // The source can be read and is not the destination, and the script and the
    // destination can be made in their folders: the refusal, if any.
    std::optional<RunOutcome> CheckPlaces(const JobPaths& job);
    // The checks that keep a run from losing anything of the user's: the refusal, if any.
    std::optional<RunOutcome> CheckRequest();
    std::optional<RunOutcome> CheckReplaceable(const std::wstring& path, ReplacedFile kind);
    // Takes the work directory and puts the run's own new script and log there.
    std::optional<RunOutcome> PrepareRunFiles(const std::wstring& workDirectory,
                                              const std::string& script);
    // Makes the run's new, empty partial output, after a leftover of the user's own from a
    // run killed outright has gone.
    std::optional<RunOutcome> MakePartialOutput();
    // Holds the final destination's folder for the run; false, with why, when it cannot.
    bool HoldOutputFolder(std::wstring& why);
    // A destination written in place that holds a finished file: the file goes under a
    // hidden name beside it, and the run locks the new file that takes its name. Under the
    // earlier file's lock: no other run writes it meanwhile.
    std::optional<RunOutcome> SetAsideDestination();
    // At the run's end the file set aside goes once converted, and otherwise comes back
    // under its name; what could not be done is told, with where the file is.
    void SettleSetAside(RunOutcome& outcome);
    // After the new file's lock failed: an empty file the lock made in the earlier file's
    // place goes, so that the earlier file can come back under its name.
    void ClearNameForEarlier();
    // Ends a request that did not start: the outcome says why.
    StartResult Refuse(RunOutcome outcome);

    void OnWaitLogTick();
    void OnReadLogTick();
    // Opens the converter log, only when it is the file this run created.
    bool OpenLog();
    // Every line available now; after the converter's end also the bytes held back.
    LineRead ReadLines(bool final);
    void TakeLogText(const std::wstring& text, bool ended);
    // One progress report: the part of a log line up to a carriage return.
    void InterpretReport(std::wstring_view report);
    void KeepTail(const std::wstring& line, bool ended);
    void ResetProgress();

    RunOutcome OutcomeOf(const ConverterExit& exit);
    // Removes the output when this run's ffmpeg created or changed it: a file that was
    // there before and that ffmpeg had not opened yet, a device or a pipe stay. True when
    // what went held something ffmpeg wrote, which the user is told.
    bool RemoveOwnOutput();
    bool RemoveDestinationItMade();
    // What ffmpeg writes: the partial output, or else the destination.
    const std::wstring& WrittenPath() const {
        return m_strPartialPath.empty() ? m_strOutputPath : m_strPartialPath;
    }
    // A converted run's partial output takes the destination's place (done when there is
    // none).
    MoveOutcome PlacePartialOutput();
    // The names of the partial output and of the file it replaces, in the held folder.
    std::wstring PartialName() const { return NamePart(m_strPartialPath, m_services.style); }
    std::wstring FinalFileName() const { return NamePart(m_strFinalPath, m_services.style); }
    void Finish(const ConverterExit& exit);
    // A run the converter of which could not be followed: it is told to stop, and only
    // the script goes (the log's name may lead elsewhere).
    void Abandon(RunOutcome outcome);
    void EndRun(RunOutcome outcome);
    // The run's own files go; a file that cannot be removed stays and is not reported.
    void RemoveRunFiles();

    EngineHost& m_host;
    Services m_services;
    std::wstring m_strStartDir;
    std::wstring m_strPrivateWorkDir;
    bool m_partialOutput = false;

    // The run's paths as the job paths formed them.
    std::wstring m_strLogPath;
    std::wstring m_strScriptPath;
    std::wstring m_strOutputPath;
    std::wstring m_strSourcePath;
    // The hidden file ffmpeg writes in place of the destination, when it writes one; the
    // file it is to replace at the end, where the destination's links lead at the start, and
    // the folder of both, held from then on.
    std::wstring m_strPartialPath;
    FileIdentity m_partialIdentity;
    std::wstring m_strFinalPath;
    FileIdentity m_finalIdentity;
    std::unique_ptr<HeldFolder> m_outputFolder;
    // The earlier file of a destination written in place, under its hidden name in the held
    // folder until the run's end; empty when none was set aside.
    std::wstring m_strAsidePath;
    FileIdentity m_asideIdentity;

    LogReader m_logFile;
    std::int32_t m_nRetry = 0;
    std::unique_ptr<RunLock> m_runLock;
    std::unique_ptr<RunLock> m_destinationLock;
    std::unique_ptr<RunLock> m_partialLock;
    std::unique_ptr<ConverterRun> m_converter;
    FileIdentity m_scriptIdentity;
    FileIdentity m_logIdentity;
    std::optional<FileStamp> m_outputBefore;
    // The destination the run's lock made, when there was none (or the file looked at went
    // before the lock): only that very file is the run's to remove (the name may lead to
    // another run's output by the end).
    std::optional<FileIdentity> m_outputMade;
    // The duration, the media time and the speed ffmpeg last reported in this run.
    Progress m_progress;
    std::optional<RunOutcome> m_lastOutcome;
    // ffmpeg's last lines in this run, for the outcome of a failure, and the names of the
    // files it was given.
    std::deque<std::wstring> m_tail;
    std::vector<std::wstring> m_converterNames;
    bool m_tailLineOpen = false;
};

}  // namespace vexlo
