// The start of a run: from the request to a converter script running in the background.
#include <algorithm>
#include <variant>
#include <vector>

#include "core/common/messages.h"
#include "core/common/text.h"
#include "core/common/utf8.h"
#include "core/convert/bit_rates.h"
#include "core/convert/converter_script.h"
#include "core/convert/job_paths.h"
#include "core/convert/partial_output.h"
#include "core/engine/conversion.h"

namespace vexlo {
namespace {

// The characters of `path` that the codec cannot hand the converter, each once, in order.
std::vector<char32_t> LackingCharacters(const std::wstring& path, const TextCodec& codec) {
    std::vector<char32_t> lacking;
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t start = i;
        const char32_t c = NextCodePoint(path, i);
        if (!codec.ToEightBit(std::wstring_view(path).substr(start, i - start)) &&
            std::find(lacking.begin(), lacking.end(), c) == lacking.end()) {
            lacking.push_back(c);
        }
    }
    return lacking;
}

}  // namespace

bool InputsQualify(const std::wstring& source, const std::wstring& destination) {
    return !source.empty() && HasTsExtension(destination);
}

ConversionEngine::ConversionEngine(EngineHost& host, Services services, EngineOptions options)
    : m_host(host),
      m_services(services),
      m_strStartDir(std::move(options.startDir)),
      m_strPrivateWorkDir(std::move(options.privateWorkDir)),
      m_partialOutput(options.partialOutput),
      m_logFile(services.files) {}

// The engine going closes the log but leaves a running converter alone (a window closed
// on "let it finish"): the conversion goes on, and its script and log stay where they are.
ConversionEngine::~ConversionEngine() { m_logFile.Close(); }

ConversionEngine::StartResult ConversionEngine::Start(const ConversionRequest& request) {
    if (m_converter) return StartResult::Declined;
    m_lastOutcome.reset();
    if (request.source.empty()) return Refuse(RunOutcome::Refused(messages::kSourceMissing));
    if (!HasTsExtension(request.destination)) {
        return Refuse(RunOutcome::Refused(messages::kDestinationNotTs));
    }

    const auto rate = RateForSelection(request.rateSelection);
    JobPaths formed =
        FormJobPaths(request.source, request.destination, m_strStartDir, m_services.style);
    if (!m_strPrivateWorkDir.empty())
        PlaceRunFilesIn(formed, m_strPrivateWorkDir, m_services.style);
    const JobPaths& job = formed;
    m_strLogPath = job.logPath;
    m_strScriptPath = job.scriptPath;
    m_strOutputPath = job.destination;
    m_strSourcePath = job.source;
    // A device or a pipe is written as it is: nothing could take its place.
    m_strPartialPath.clear();
    m_strFinalPath.clear();
    if (const auto existing = m_services.files.Stat(job.destination);
        m_partialOutput && (!existing || existing->regular)) {
        // Where the destination's links lead now: the end replaces that very file.
        m_strFinalPath = m_services.files.FinalName(job.destination);
        m_strPartialPath = PartialOutputPath(m_strFinalPath, m_services.style);
    }

    if (!rate) return Refuse(RunOutcome::Refused(messages::kNoBitRate));

    const ConverterLocation ffmpeg = m_services.launcher.LocateConverter(m_strStartDir);
    if (!ffmpeg.skipped.empty())
        m_host.Notice(
            messages::ConverterSkipped(ffmpeg.skipped, ffmpeg.skippedWhy, ffmpeg.skippedVia));
    if (!ffmpeg.path)
        return Refuse(RunOutcome::Refused(messages::ConverterNotFound(ffmpeg.searched)));

    // The converter may be started in another folder than the program's (on Windows, where
    // a library beside the user's files would otherwise be loaded into it): the names it is
    // given lead to the files the checks look at from here.
    const std::wstring scriptSource = m_services.files.AbsoluteName(job.source);
    const std::wstring scriptOutput = m_services.files.AbsoluteName(WrittenPath());
    const std::wstring scriptLog = m_services.files.AbsoluteName(job.logPath);
    for (const std::wstring* path : {&*ffmpeg.path, &scriptSource, &job.destination, &scriptLog,
                                     &job.scriptPath, &scriptOutput}) {
        if (!m_services.codec.ToEightBit(*path)) {
            return Refuse(RunOutcome::Refused(
                messages::CannotPassPath(*path, LackingCharacters(*path, m_services.codec))));
        }
    }
    if (HasSequencePattern(job.source))
        return Refuse(RunOutcome::Refused(messages::SequencePattern(job.source)));
    if (auto refusal = CheckPlaces(job)) return Refuse(std::move(*refusal));

    m_converterNames = {scriptSource, scriptOutput};
    const auto script = BuildScriptText(
        {*rate, *ffmpeg.path, scriptSource, scriptOutput, scriptLog, !m_strPartialPath.empty()},
        m_services.style);
    if (const auto* cannot = std::get_if<ScriptRefusal>(&script)) {
        return Refuse(RunOutcome::Refused(messages::CannotPassPath(cannot->path)));
    }
    const auto bytes = m_services.codec.ToEightBit(std::get<std::wstring>(script));
    if (!bytes) return Refuse(RunOutcome::Refused(messages::CannotPassPath(job.source)));

    // A finished file left as the destination is not replaced by surprise where the host
    // asks (a window, as its save chooser does).
    if (request.existing == ConversionRequest::Existing::Ask &&
        HoldsUsersFinishedFile(m_services.files, m_strOutputPath) &&
        !m_host.ConfirmReplace(m_strOutputPath)) {
        return StartResult::Declined;
    }

    if (auto refusal = PrepareRunFiles(job.workDirectory, *bytes)) {
        return Refuse(std::move(*refusal));
    }

    std::vector<RunLock*> locks{m_runLock.get(), m_destinationLock.get()};
    if (m_partialLock) locks.push_back(m_partialLock.get());
    LaunchResult launched = m_services.launcher.Launch(
        m_services.files.AbsoluteName(m_strScriptPath), m_scriptIdentity, locks);
    if (!launched.run) {
        RemoveRunFiles();
        (void)RemoveOwnOutput();
        return Refuse(RunOutcome::CouldNotStart(
            messages::CannotStartConverter(messages::LaunchFailure(launched))));
    }
    m_converter = std::move(launched.run);
    m_host.WatchConverterExit(m_converter->ExitDescriptor(), m_converter->ExitHandle());
    m_nRetry = 0;
    ResetProgress();
    m_host.Started();
    m_host.SetTimer(TIMER_WAIT_LOG, kFirstWaitLogMs);
    return StartResult::Started;
}

ConversionEngine::StartResult ConversionEngine::Refuse(RunOutcome outcome) {
    EndRun(std::move(outcome));
    return StartResult::Ended;
}

// The work directory is this run's alone from here until the run ends: no other run may
// replace the script or the log while this one uses them.
std::optional<RunOutcome> ConversionEngine::PrepareRunFiles(const std::wstring& workDirectory,
                                                            const std::string& script) {
    LockResult lock = m_services.launcher.LockWorkDirectory(workDirectory);
    switch (lock.status) {
        case LockResult::Status::Locked:
            break;
        case LockResult::Status::Busy:
            return RunOutcome::Refused(messages::WorkDirectoryBusy(workDirectory));
        case LockResult::Status::NoDirectory:
            return RunOutcome::CouldNotStart(messages::CannotCreateScript(workDirectory, {}));
        case LockResult::Status::Failed:
            return RunOutcome::CouldNotStart(
                messages::CannotLock(workDirectory, messages::LockFailure(lock)));
    }
    m_runLock = std::move(lock.lock);

    if (auto refusal = CheckRequest()) return refusal;
    // A leftover of an earlier run goes first: the run's files are always new ones.
    for (const std::wstring* leftover : {&m_strLogPath, &m_strScriptPath}) {
        if (m_services.files.ReadHead(*leftover, 0).exists) {
            (void)m_services.files.Remove(*leftover);
        }
    }

    const WriteOutcome written = m_services.files.WriteNewFile(m_strScriptPath, script);
    if (written.result != WriteResult::Written) {
        return RunOutcome::CouldNotStart(
            written.result == WriteResult::CannotCreate
                ? messages::CannotCreateScript(m_strScriptPath, written.reason)
                : messages::CannotWriteScript(written.reason));
    }
    m_scriptIdentity = written.identity;
    const WriteOutcome log = m_services.files.WriteNewFile(m_strLogPath, {});
    if (log.result != WriteResult::Written) {
        (void)m_services.files.Remove(m_strScriptPath);
        return RunOutcome::CouldNotStart(messages::CannotCreateLog(log.reason));
    }
    m_logIdentity = log.identity;
    // Now that both exist, any other name for either of them is known: ffmpeg must
    // neither read nor write them.
    for (const std::wstring* runFile : {&m_strLogPath, &m_strScriptPath}) {
        if (m_services.files.SameFile(m_strOutputPath, *runFile) ||
            m_services.files.SameFile(m_strSourcePath, *runFile)) {
            RemoveRunFiles();
            return RunOutcome::Refused(messages::IsRunFile(*runFile));
        }
    }
    // What the destination was before the run, to tell afterwards what the run made.
    m_outputBefore = m_services.files.Stat(m_strOutputPath);
    // Two converters writing one file would leave it a mix of both, each run saying it
    // converted: the destination is this run's alone too.
    LockResult destination = m_services.launcher.LockDestination(m_strOutputPath);
    switch (destination.status) {
        case LockResult::Status::Locked:
        case LockResult::Status::NoDirectory:  // ffmpeg says that it cannot write there
            break;
        case LockResult::Status::Busy:
            RemoveRunFiles();
            return RunOutcome::Refused(messages::DestinationBusy(m_strOutputPath));
        case LockResult::Status::Failed:
            RemoveRunFiles();
            return RunOutcome::CouldNotStart(
                messages::CannotLock(m_strOutputPath, messages::LockFailure(destination)));
    }
    m_destinationLock = std::move(destination.lock);
    m_outputMade.reset();
    if (destination.status == LockResult::Status::Locked) {
        // The file locked is the lock's own where there was none, or where the one looked at
        // went meanwhile (another run set it aside) and an empty one took its name.
        if (const auto made = m_services.files.Stat(m_strOutputPath);
            made && (!m_outputBefore || (made->regular && made->size == 0 &&
                                         made->identity != m_outputBefore->identity))) {
            m_outputMade = made->identity;
        }
    }
    // ffmpeg would truncate a finished file the user agreed to replace before it has
    // converted anything: it stays whole, under another name, until the run has ended.
    if (!m_partialOutput && m_destinationLock && m_outputBefore && m_outputBefore->regular &&
        m_outputBefore->size > 0) {
        if (auto refusal = SetAsideDestination()) {
            RemoveRunFiles();
            (void)RemoveOwnOutput();
            return refusal;
        }
    }
    if (destination.status == LockResult::Status::Locked && !m_strPartialPath.empty()) {
        if (auto refusal = MakePartialOutput()) {
            RemoveRunFiles();
            (void)RemoveOwnOutput();
            return refusal;
        }
    }
    return std::nullopt;
}

bool ConversionEngine::HoldOutputFolder(std::wstring& why) {
    const std::wstring folder = DirectoryPart(m_strFinalPath, m_services.style);
    m_outputFolder = m_services.files.HoldFolder(folder.empty() ? L"." : folder,
                                                 m_services.style.separator, why);
    return m_outputFolder != nullptr;
}

// Under the destination's lock: no other run writes this partial output meanwhile.
std::optional<RunOutcome> ConversionEngine::MakePartialOutput() {
    const std::wstring partial = m_strPartialPath;
    // Made only once the checks have passed: nothing of the user's is removed before.
    m_strPartialPath.clear();
    if (m_services.files.SameFile(m_strSourcePath, partial)) {
        return RunOutcome::Refused(messages::kSameFile);
    }
    // The folder is held from here: the partial output is made, put in place and removed
    // in it, whatever its path leads to by then. Its name for the destination leads to the
    // file locked.
    if (std::wstring cannotHold; !HoldOutputFolder(cannotHold)) {
        return RunOutcome::CouldNotStart(messages::CannotCreateOutput(partial, cannotHold));
    }
    const auto destination = m_services.files.Stat(m_strOutputPath);
    const auto held = m_outputFolder->Look(FinalFileName());
    if (!destination || !held || !held->regular || held->identity != destination->identity) {
        return RunOutcome::CouldNotStart(
            messages::CannotLock(m_strOutputPath, messages::kPlantedInPlace));
    }
    m_finalIdentity = held->identity;
    // What a run killed outright left: the user's own plain file, under this program's
    // name. Anything else there is not this program's to remove.
    if (const FileHead left = m_services.files.ReadHead(partial, 0); left.exists) {
        if (!left.regular || !left.ownedByUser || left.othersMayWrite) {
            return RunOutcome::Refused(messages::NotUsersAlone(partial));
        }
        // Each run holds the lock of its partial output: one that is locked is being written
        // by a run whose destination was removed or replaced meanwhile.
        if (m_services.launcher.LockDestination(partial).status == LockResult::Status::Busy) {
            return RunOutcome::Refused(messages::DestinationBusy(m_strOutputPath));
        }
        (void)m_services.files.Remove(partial);
    }
    const WriteOutcome made = m_outputFolder->MakeOutputFile(NamePart(partial, m_services.style));
    if (made.result != WriteResult::Written) {
        return RunOutcome::CouldNotStart(messages::CannotCreateOutput(partial, made.reason));
    }
    m_strPartialPath = partial;
    m_partialIdentity = made.identity;
    LockResult lock = m_services.launcher.LockDestination(partial);
    const auto locked = m_services.files.Stat(partial);
    if (lock.status != LockResult::Status::Locked || !lock.lock || !locked ||
        locked->identity != made.identity) {
        const std::wstring why = messages::LockFailure(lock);
        return RunOutcome::CouldNotStart(
            messages::CannotLock(partial, why.empty() ? messages::kPlantedInPlace : why));
    }
    m_partialLock = std::move(lock.lock);
    return std::nullopt;
}

// What ffmpeg would find only after its banner ("No such file or directory"), and what
// would stop the script being made, said before anything starts: the name and the
// system's reason.
std::optional<RunOutcome> ConversionEngine::CheckPlaces(const JobPaths& job) {
    FileSystem& files = m_services.files;
    if (const Unusable why = files.WhyCannotRead(job.source)) {
        return RunOutcome::Refused(why.missing
                                       ? messages::SourceMissing(job.source, why.reason)
                                       : messages::CannotReadSource(job.source, why.reason));
    }
    // ffmpeg compares only the spelling of its input and output; another spelling of the
    // same file (a hard link, a folder link, another case) would have it truncate the
    // source before reading it. Said before a window asks whether to replace it.
    if (files.SameFile(job.source, job.destination))
        return RunOutcome::Refused(messages::kSameFile);
    if (const Unusable why = files.WhyCannotWriteIn(job.workDirectory)) {
        return RunOutcome::Refused(messages::CannotCreateScript(job.workDirectory, why.reason));
    }
    // The shell opens the converter log by name: no other user may swap it meanwhile.
    if (const RenameRisk why = files.WhyOthersMayRename(job.workDirectory)) {
        return RunOutcome::Refused(messages::OthersMayRename(job.workDirectory, why));
    }
    // ffmpeg opens the destination by name, and the command line's finished file takes its
    // name's place at the end: no other user may have the name lead elsewhere meanwhile.
    if (const RenameRisk why = files.WhyOthersMayRedirect(job.destination)) {
        return RunOutcome::Refused(messages::DestinationOthersMayRename(job.destination, why));
    }
    // A destination there already that the user may not write (write-protected) is not
    // written, nor replaced by the command line's finished file.
    const bool exists = files.Stat(job.destination).has_value();
    if (exists) {
        if (const Unusable why = files.WhyCannotWrite(job.destination)) {
            return RunOutcome::Refused(
                messages::CannotWriteDestination(job.destination, why.reason));
        }
    }
    // A finished file the window's converter would write in place is first set aside beside
    // the file the destination leads to: that folder must take new names.
    if (!m_partialOutput && HoldsFinishedFile(files, job.destination)) {
        const std::wstring folder =
            DirectoryPart(files.FinalName(job.destination), m_services.style);
        if (const Unusable why = files.WhyCannotWriteIn(folder.empty() ? L"." : folder)) {
            return RunOutcome::Refused(messages::CannotWriteDestinationFolder(folder, why.reason));
        }
    }
    // The command line's finished file is made beside the file the destination leads to and
    // takes its place, also when that file is there already (ffmpeg alone would write it in
    // place): that folder must take new files.
    if (!m_strPartialPath.empty()) {
        const std::wstring folder = DirectoryPart(m_strFinalPath, m_services.style);
        if (const Unusable why = files.WhyCannotWriteIn(folder.empty() ? L"." : folder)) {
            return RunOutcome::Refused(messages::CannotWriteDestinationFolder(folder, why.reason));
        }
        return std::nullopt;
    }
    // The command line's script is elsewhere; ffmpeg still makes the destination in this
    // folder, unless it is there already (a device such as /dev/null is written in place).
    const std::wstring folder = DirectoryPart(job.destination, m_services.style);
    if (folder == job.workDirectory || exists) return std::nullopt;
    if (const Unusable why = files.WhyCannotWriteIn(folder)) {
        return RunOutcome::Refused(messages::CannotWriteDestinationFolder(folder, why.reason));
    }
    return std::nullopt;
}

std::optional<RunOutcome> ConversionEngine::CheckRequest() {
    const std::wstring& output = m_strOutputPath;
    // ffmpeg replaces the destination through whatever the name leads to: a link or a file
    // another user put there (in a shared directory) would have it write where they chose,
    // or leave them the user's output.
    if (const FileHead destination = m_services.files.ReadHead(output, 0);
        destination.exists && !destination.ownedByUser) {
        return RunOutcome::Refused(messages::NotUsersAlone(output));
    }
    if (auto refusal = CheckReplaceable(m_strLogPath, ReplacedFile::ConverterLog)) return refusal;
    return CheckReplaceable(m_strScriptPath, ReplacedFile::ConverterScript);
}

// The run truncates the converter log and the script and deletes them at its end.
std::optional<RunOutcome> ConversionEngine::CheckReplaceable(const std::wstring& path,
                                                             ReplacedFile kind) {
    const FileHead head = m_services.files.ReadHead(path, kReplaceHeadLimit);
    if (head.exists && head.regular && (!head.ownedByUser || head.othersMayWrite)) {
        return RunOutcome::Refused(messages::NotUsersAlone(path));
    }
    if (MayReplace(head, kind)) return std::nullopt;
    return RunOutcome::Refused(messages::NotOurFile(path));
}

}  // namespace vexlo
