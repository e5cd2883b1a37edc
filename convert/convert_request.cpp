// CONVERT: from the dialog's inputs to a converter script running in the background.
#include <variant>

#include "common/messages.h"
#include "convert/converter_script.h"
#include "convert/job_paths.h"
#include "ui/vexlo_dlg.h"

namespace vexlo {
namespace {

// A converter log begins with ffmpeg's banner line.
constexpr std::string_view kFfmpegBanner = "ffmpeg version ";
constexpr std::size_t kHeadLimit = 4096;

}  // namespace

void CVexloDlg::OnBnClickedConvert() {
    // A second click while a run starts or runs would put two converters on one output.
    if (m_converter) return;
    m_lastOutcome.reset();

    const auto rate = RateForSelection(m_window.GetCurSel(IDC_BITRATE));
    const std::wstring sourceText = m_window.GetItemText(IDC_EDIT_SOURCE);
    const std::wstring destinationText = m_window.GetItemText(IDC_EDIT_DEST);
    const JobPaths job = FormJobPaths(sourceText, destinationText, m_strStartDir, m_services.style);
    m_strLogPath = job.logPath;
    m_strScriptPath = job.scriptPath;
    m_strOutputPath = job.destination;

    if (!rate) return Refuse(messages::kNoBitRate);

    const ConverterLocation ffmpeg = m_services.launcher->LocateConverter(m_strStartDir);
    if (!ffmpeg.path) return Refuse(messages::ConverterNotFound(ffmpeg.searched));

    for (const std::wstring* path :
         {&*ffmpeg.path, &job.source, &job.destination, &job.logPath, &job.scriptPath}) {
        if (!m_services.codec->ToEightBit(*path)) return Refuse(messages::CannotPassPath(*path));
    }
    if (auto refusal = CheckRequest(job.source, job.destination)) return Refuse(*refusal);

    const auto script = BuildScriptText(
        {*rate, *ffmpeg.path, job.source, job.destination, job.logPath}, m_services.style);
    if (const auto* cannot = std::get_if<ScriptRefusal>(&script)) {
        return Refuse(messages::CannotPassPath(cannot->path));
    }
    const auto bytes = m_services.codec->ToEightBit(std::get<std::wstring>(script));
    if (!bytes) return Refuse(messages::CannotPassPath(job.source));

    const WriteOutcome written = m_services.files->WriteNewFile(m_strScriptPath, *bytes);
    if (written.result != WriteResult::Written) {
        const std::wstring message = written.result == WriteResult::CannotCreate
                                         ? std::wstring(messages::kCannotCreateScript)
                                         : messages::CannotWriteScript(written.reason);
        AppendLog(message, true);
        return EndRun(RunOutcome::CouldNotStart(message));
    }

    LaunchResult launched = m_services.launcher->Launch(m_strScriptPath);
    if (!launched.run) {
        m_services.files->Remove(m_strScriptPath);
        const std::wstring message = messages::CannotStartConverter(launched.error);
        AppendLog(message, true);
        return EndRun(RunOutcome::CouldNotStart(message));
    }
    m_converter = std::move(launched.run);
    m_nRetry = 0;
    m_window.SetTimer(TIMER_WAIT_LOG, 200);
}

std::optional<std::wstring> CVexloDlg::CheckRequest(const std::wstring& source,
                                                    const std::wstring& output) {
    // ffmpeg compares only the spelling of its input and output; another spelling of the
    // same file would have it truncate the source before reading it.
    if (m_services.files->SameFile(source, output)) return std::wstring(messages::kSameFile);
    if (auto refusal = CheckReplaceable(m_strLogPath, false)) return refusal;
    return CheckReplaceable(m_strScriptPath, true);
}

// The run truncates the converter log and the script and deletes them at its end. Only
// an empty file, or one this program or ffmpeg wrote, may go that way.
std::optional<std::wstring> CVexloDlg::CheckReplaceable(const std::wstring& path, bool script) {
    const FileHead head = m_services.files->ReadHead(path, kHeadLimit);
    if (!head.exists || (head.readable && head.size == 0)) return std::nullopt;
    bool ours = false;
    if (head.readable && script) {
        ours = head.size <= kHeadLimit && LooksLikeOwnScript(head.bytes);
    } else if (head.readable) {
        ours = head.bytes.starts_with(kFfmpegBanner);
    }
    if (ours) return std::nullopt;
    return messages::NotOurFile(path);
}

void CVexloDlg::Refuse(const std::wstring& message) {
    AppendLog(message, true);
    EndRun(RunOutcome::Refused(message));
}

}  // namespace vexlo
