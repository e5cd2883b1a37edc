// CONVERT: from the dialog's inputs to a converter script running in the background.
#include <variant>

#include "core/common/messages.h"
#include "core/convert/converter_script.h"
#include "core/convert/job_paths.h"
#include "core/dialog/vexlo_dlg.h"

namespace vexlo {
void CVexloDlg::OnBnClickedConvert() {
    // A second click while a run starts or runs would put two converters on one output.
    if (m_converter) return;
    m_lastOutcome.reset();

    const auto rate = RateForSelection(m_window.GetCurSel(IDC_BITRATE));
    const std::wstring sourceText = m_window.GetItemText(IDC_EDIT_SOURCE);
    const std::wstring destinationText = m_window.GetItemText(IDC_EDIT_DEST);
    JobPaths formed = FormJobPaths(sourceText, destinationText, m_strStartDir, m_services.style);
    if (!m_strPrivateWorkDir.empty())
        PlaceRunFilesIn(formed, m_strPrivateWorkDir, m_services.style);
    const JobPaths& job = formed;
    m_strLogPath = job.logPath;
    m_strScriptPath = job.scriptPath;
    m_strOutputPath = job.destination;

    if (!rate) return Refuse(messages::kNoBitRate);

    const ConverterLocation ffmpeg = m_services.launcher.LocateConverter(m_strStartDir);
    if (!ffmpeg.path) return Refuse(messages::ConverterNotFound(ffmpeg.searched));

    for (const std::wstring* path :
         {&*ffmpeg.path, &job.source, &job.destination, &job.logPath, &job.scriptPath}) {
        if (!m_services.codec.ToEightBit(*path)) return Refuse(messages::CannotPassPath(*path));
    }
    if (auto refusal = CheckRequest(job.source, job.destination)) {
        AppendLog(refusal->message, true);
        return EndRun(std::move(*refusal));
    }

    const auto script = BuildScriptText(
        {*rate, *ffmpeg.path, job.source, job.destination, job.logPath}, m_services.style);
    if (const auto* cannot = std::get_if<ScriptRefusal>(&script)) {
        return Refuse(messages::CannotPassPath(cannot->path));
    }
    const auto bytes = m_services.codec.ToEightBit(std::get<std::wstring>(script));
    if (!bytes) return Refuse(messages::CannotPassPath(job.source));

    const WriteOutcome written = m_services.files.WriteNewFile(m_strScriptPath, *bytes);
    if (written.result != WriteResult::Written) {
        const std::wstring message = written.result == WriteResult::CannotCreate
                                         ? std::wstring(messages::kCannotCreateScript)
                                         : messages::CannotWriteScript(written.reason);
        AppendLog(message, true);
        return EndRun(RunOutcome::CouldNotStart(message));
    }

    LaunchResult launched = m_services.launcher.Launch(m_strScriptPath);
    if (!launched.run) {
        // A script that cannot be removed stays; the next run takes it as its own.
        (void)m_services.files.Remove(m_strScriptPath);
        const std::wstring message = messages::CannotStartConverter(launched.error);
        AppendLog(message, true);
        return EndRun(RunOutcome::CouldNotStart(message));
    }
    m_converter = std::move(launched.run);
    m_window.WatchConverterExit(m_converter->ExitDescriptor());
    m_strSpeed.clear();
    m_nRetry = 0;
    m_window.SetTimer(TIMER_WAIT_LOG, kFirstWaitLogMs);
}

std::optional<RunOutcome> CVexloDlg::CheckRequest(const std::wstring& source,
                                                  const std::wstring& output) {
    // ffmpeg compares only the spelling of its input and output; another spelling of the
    // same file would have it truncate the source before reading it.
    if (m_services.files.SameFile(source, output)) return RunOutcome::Refused(messages::kSameFile);
    if (auto refusal = CheckReplaceable(m_strLogPath, ReplacedFile::ConverterLog)) return refusal;
    return CheckReplaceable(m_strScriptPath, ReplacedFile::ConverterScript);
}

// The run truncates the converter log and the script and deletes them at its end.
std::optional<RunOutcome> CVexloDlg::CheckReplaceable(const std::wstring& path, ReplacedFile kind) {
    if (MayReplace(m_services.files.ReadHead(path, kReplaceHeadLimit), kind)) return std::nullopt;
    return RunOutcome::Refused(messages::NotOurFile(path));
}

void CVexloDlg::Refuse(const std::wstring& message) {
    AppendLog(message, true);
    EndRun(RunOutcome::Refused(message));
}

}  // namespace vexlo
