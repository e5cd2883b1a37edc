// The end of a run: the converter has ended (Finish), the host stopped it (Stop), or it
// could not be followed; what the run leaves is removed and its outcome told.
#include "core/common/messages.h"
#include "core/common/text.h"
#include "core/engine/conversion.h"

namespace vexlo {
namespace {

// A media time this far short of the duration is said beside "Conversion OK": in tenths.
constexpr double kShortTenths = 9;
constexpr double kShortSeconds = 2;

}  // namespace

void ConversionEngine::Finish(const ConverterExit& exit) {
    m_host.KillTimer(TIMER_WAIT_LOG);
    m_host.KillTimer(TIMER_READ_LOG);
    m_logFile.Close();
    RemoveRunFiles();
    RunOutcome outcome = OutcomeOf(exit);
    if (outcome.kind == RunOutcome::Kind::Converted) {
        const MoveOutcome placed = PlacePartialOutput();
        if (const std::wstring error = messages::MoveFailure(placed); !error.empty()) {
            outcome = {RunOutcome::Kind::Failed,
                       exit,
                       messages::CannotPlaceOutput(m_strOutputPath, error),
                       {},
                       {}};
            // A finished conversion is never thrown away (a player holding the destination
            // open on Windows): it stays under the name it was written as, which the user is
            // told.
            if (const auto kept = m_outputFolder ? m_outputFolder->Look(PartialName())
                                                 : std::optional<FileStamp>();
                kept && kept->regular && kept->identity == m_partialIdentity) {
                outcome.message += messages::ConversionKept(m_strPartialPath);
                m_strPartialPath.clear();
            }
        } else if (placed.otherNames > 0) {
            outcome.message += messages::OtherNamesKeptEarlier(m_strOutputPath, placed.otherNames);
        }
    }
    if (outcome.kind != RunOutcome::Kind::Converted) {
        for (const auto& line : m_tail) outcome.converterTail += line + L"\n";
        outcome.converterNames = m_converterNames;
        // A partial output would pass for a whole one.
        if (RemoveOwnOutput()) outcome.message += messages::OutputRemoved(WrittenPath());
    }
    EndRun(std::move(outcome));
}

RunOutcome ConversionEngine::OutcomeOf(const ConverterExit& exit) {
    // What never started is not a failed conversion: ffmpeg did not run. A shell that could
    // not fork or run ffmpeg says why in the converter log, where it had sent ffmpeg's
    // messages before it tried.
    ConverterExit told = exit;
    if (told.kind == ConverterExit::Kind::Exited && told.code != 0 && !m_tail.empty() &&
        !ShellWords(m_tail.back()).empty()) {
        told = {ConverterExit::Kind::ConverterNotStarted, told.code, m_tail.back()};
    }
    if (told.NeverStarted()) return RunOutcome::CouldNotStart(messages::ConversionFailed(told));
    if (!exit.Succeeded()) return RunOutcome::Failed(exit);
    // ffmpeg ends with status 0 although the end of its output could not be written (a
    // disk that fills as it writes the trailer or closes the file): the file is cut short.
    // The message names the run's own output as the script hands it to ffmpeg, and stands
    // at a line's start (the tail keeps what follows a progress report's carriage return):
    // a source whose name holds such words fakes nothing.
    const std::wstring written = NamePart(WrittenPath(), m_services.style);
    for (const std::wstring& line : m_tail) {
        for (const wchar_t* said : {L"Error writing trailer of ", L"Error closing file "}) {
            if (line.starts_with(said) && line.find(written) != std::wstring::npos) {
                return {RunOutcome::Kind::Failed, exit, messages::kOutputCutShort, {}, {}};
            }
        }
    }
    const auto output = m_services.files.Stat(WrittenPath());
    if (!output || (output->regular && output->size == 0)) {
        return {RunOutcome::Kind::Failed, exit, messages::kNoOutput, {}, {}};
    }
    RunOutcome outcome = RunOutcome::Converted();
    const double reachedSeconds = m_progress.timeSeconds.value_or(0);
    if (const auto duration = m_progress.durationSeconds;
        duration && *duration - reachedSeconds >= kShortSeconds &&
        reachedSeconds * 10 < *duration * kShortTenths) {
        const std::wstring reached = m_progress.time.empty() ? kNoTime : m_progress.time;
        outcome.message += messages::ShortOfDuration(reached, m_progress.duration);
    }
    return outcome;
}

void ConversionEngine::Stop() {
    if (!m_converter) return;
    // A converter that has ended already, or ends while it is being stopped, has its
    // own outcome: a finished conversion counts as converted.
    auto exited = m_converter->Poll();
    const bool runningAtStop = !exited;
    if (runningAtStop) {
        m_converter->Stop();
        exited = m_converter->Poll();
    }
    // Ended by a signal (this stop's, or the one the command line sends the moment it is
    // asked to stop): that is the stop, and the signal goes with it.
    std::optional<ConverterExit> signalled;
    if (exited && (exited->kind == ConverterExit::Kind::Signalled ||
                   exited->kind == ConverterExit::Kind::ShellSignalled)) {
        signalled = exited;
        exited.reset();
    } else if (runningAtStop && exited && !exited->Succeeded()) {
        exited.reset();
    }
    if (exited) {
        if (m_logFile.IsOpen() || OpenLog()) (void)ReadLines(true);
        return Finish(*exited);
    }
    m_host.KillTimer(TIMER_WAIT_LOG);
    m_host.KillTimer(TIMER_READ_LOG);
    m_logFile.Close();
    RemoveRunFiles();
    RunOutcome outcome = RunOutcome::Stopped();
    if (signalled) outcome.exit = *signalled;
    if (RemoveOwnOutput()) outcome.message += messages::OutputRemoved(WrittenPath());
    EndRun(std::move(outcome));
}

MoveOutcome ConversionEngine::PlacePartialOutput() {
    if (m_strPartialPath.empty() || !m_outputFolder) return {};
    // Into the file a link of the user's led to at the start, which keeps the link; in the
    // folder held since, in place of the very file locked, never through a link that took
    // its name meanwhile; while the lock is still held, so that no other run writes the
    // destination meanwhile.
    MoveOutcome moved = m_outputFolder->MoveOver(PartialName(), m_partialIdentity, FinalFileName(),
                                                 m_finalIdentity);
    if (moved.result == MoveOutcome::Result::Moved) m_strPartialPath.clear();
    return moved;
}

bool ConversionEngine::RemoveOwnOutput() {
    if (!m_strPartialPath.empty() && m_outputFolder) {
        // ffmpeg never wrote the destination: only the empty file the lock made of it goes.
        // Only the very files the run made go, in the folder held since the start.
        const auto partial = m_outputFolder->Look(PartialName());
        const bool ours = partial && partial->regular && partial->identity == m_partialIdentity;
        const bool held = ours && partial->size > 0;
        const bool removed = ours && m_outputFolder->Remove(PartialName(), m_partialIdentity);
        if (m_outputMade) (void)m_outputFolder->Remove(FinalFileName(), *m_outputMade);
        return held && removed;
    }
    return RemoveDestinationItMade();
}

bool ConversionEngine::RemoveDestinationItMade() {
    const auto now = m_services.files.Stat(m_strOutputPath);
    if (!now || !now->regular) return false;
    if (m_outputMade) {
        // Only the very file the run's lock made, whatever was there when the run looked.
        if (now->identity != *m_outputMade) return false;
        if (now->size == 0) {
            (void)m_services.files.RemoveWhereItLeads(m_strOutputPath);
            return false;
        }
    } else if (m_outputBefore) {
        const FileStamp& before = *m_outputBefore;
        // ffmpeg truncates a file in place: the same file, changed since.
        if (!before.regular || now->identity != before.identity) return false;
        if (now->modified == before.modified && now->changed == before.changed &&
            now->size == before.size) {
            return false;
        }
    } else if (now->size == 0) {
        // The empty file the run's lock made, and nothing of ffmpeg's: not worth a word.
        (void)m_services.files.RemoveWhereItLeads(m_strOutputPath);
        return false;
    }
    return m_services.files.RemoveWhereItLeads(m_strOutputPath);
}

void ConversionEngine::RemoveRunFiles() {
    (void)m_services.files.Remove(m_strLogPath);
    (void)m_services.files.Remove(m_strScriptPath);
}

void ConversionEngine::EndRun(RunOutcome outcome) {
    // While the destination's lock is still held: no other run takes the name meanwhile.
    SettleSetAside(outcome);
    if (m_converter) m_host.WatchConverterExit(-1, nullptr);
    m_converter.reset();
    // No converter of this run runs any more (a closed window's converter that runs on
    // never comes here): the directory and the destination are free for the next run.
    for (auto* lock : {&m_runLock, &m_destinationLock, &m_partialLock}) {
        if (*lock) (*lock)->Release();
        lock->reset();
    }
    m_outputBefore.reset();
    m_outputMade.reset();
    m_strPartialPath.clear();
    m_outputFolder.reset();
    m_tail.clear();
    m_converterNames.clear();
    m_tailLineOpen = false;
    // A run that made nothing leaves no figures beside its message: a bar part full and a
    // time reached would read as work done. An empty record is handed on only when figures
    // were, so that no host hears of a progress that did not change.
    if (outcome.kind != RunOutcome::Kind::Converted && !m_progress.Empty()) ResetProgress();
    m_lastOutcome = std::move(outcome);
    m_host.Ended(*m_lastOutcome);
}

}  // namespace vexlo
