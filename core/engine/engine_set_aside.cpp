// A finished file that a run writing its destination in place replaces: ffmpeg would
// truncate it before converting anything, so it is kept whole under a hidden name beside the
// destination until the run has ended, and is gone only once its replacement has converted.
#include <utility>

#include "core/common/messages.h"
#include "core/common/text.h"
#include "core/convert/partial_output.h"
#include "core/engine/conversion.h"

namespace vexlo {

std::optional<RunOutcome> ConversionEngine::SetAsideDestination() {
    const FileStamp earlier = *m_outputBefore;
    // Where the destination's links lead: that file is replaced, the links stay.
    m_strFinalPath = m_services.files.FinalName(m_strOutputPath);
    const std::wstring aside = SetAsidePath(m_strFinalPath, m_services.style);
    const std::wstring asideName = NamePart(aside, m_services.style);
    if (std::wstring cannotHold; !HoldOutputFolder(cannotHold)) {
        return RunOutcome::CouldNotStart(messages::CannotSetAside(m_strOutputPath, cannotHold));
    }
    const auto held = m_outputFolder->Look(FinalFileName());
    if (!held || !held->regular || held->identity != earlier.identity) {
        // The file looked at went while the run started (another run set it aside): the
        // empty one in its place is the lock's, which the refusal removes.
        if (held && m_outputMade && held->identity == *m_outputMade) {
            return RunOutcome::Refused(messages::DestinationBusy(m_strOutputPath));
        }
        return RunOutcome::CouldNotStart(
            messages::CannotLock(m_strOutputPath, messages::kPlantedInPlace));
    }
    // A file under that name is the earlier file of a run that never reached its end (the
    // program ended outright, or its window closed on a conversion that went on): it may
    // be all that is left of what the user had. Never removed, never replaced. Only one of
    // the user's own is said to be that: in a shared folder another user may have put one
    // there.
    if (m_outputFolder->Look(asideName)) {
        if (const FileHead there = m_services.files.ReadHead(aside, 0);
            there.exists && there.ownedByUser) {
            return RunOutcome::Refused(messages::SetAsideInTheWay(m_strOutputPath, aside));
        }
        return RunOutcome::Refused(messages::SetAsideNameNotYours(m_strOutputPath, aside));
    }
    const MoveOutcome moved = m_outputFolder->Rename(FinalFileName(), earlier.identity, asideName);
    if (moved.result != MoveOutcome::Result::Moved) {
        return RunOutcome::CouldNotStart(
            messages::CannotSetAside(m_strOutputPath, messages::MoveFailure(moved)));
    }
    m_strAsidePath = aside;
    m_asideIdentity = earlier.identity;
    // The lock went with the earlier file: the new one that ffmpeg writes is locked in its
    // turn (made, empty, where the system locks files by what they are). Until then the
    // earlier file is what the run looked at, so that a refusal removes nothing in its place.
    m_destinationLock->Release();
    m_destinationLock.reset();
    LockResult fresh = m_services.launcher.LockDestination(m_strOutputPath);
    if (fresh.status == LockResult::Status::Busy) {
        // Another run holds the name now: what is there is its own, and stays.
        return RunOutcome::Refused(messages::DestinationBusy(m_strOutputPath));
    }
    if (fresh.status != LockResult::Status::Locked || !fresh.lock) {
        ClearNameForEarlier();
        const std::wstring why = messages::LockFailure(fresh);
        return RunOutcome::CouldNotStart(
            messages::CannotLock(m_strOutputPath, why.empty() ? messages::kPlantedInPlace : why));
    }
    m_destinationLock = std::move(fresh.lock);
    m_outputBefore.reset();
    if (const auto made = m_services.files.Stat(m_strOutputPath)) {
        m_outputMade = made->identity;
        // What ffmpeg writes into keeps the earlier file's protection, as it did when the
        // file was written in place: a private file stays private.
        if (const auto named = m_outputFolder->Look(FinalFileName());
            named && named->regular && named->identity == made->identity) {
            (void)m_outputFolder->KeepProtection(FinalFileName(), made->identity, asideName,
                                                 m_asideIdentity);
        }
    }
    return std::nullopt;
}

// The lock may have made the new file before it failed. An empty file in the earlier one's
// place that no other run holds (this run holds it now) is the lock's: it goes, so that the
// earlier file can come back under its name. One another run holds is that run's, and stays.
void ConversionEngine::ClearNameForEarlier() {
    LockResult again = m_services.launcher.LockDestination(m_strOutputPath);
    if (again.status != LockResult::Status::Locked || !again.lock) return;
    const auto locked = m_services.files.Stat(m_strOutputPath);
    if (const auto left = m_outputFolder->Look(FinalFileName());
        left && locked && left->regular && left->size == 0 && left->identity == locked->identity) {
        (void)m_outputFolder->Remove(FinalFileName(), left->identity);
    }
    again.lock->Release();
}

void ConversionEngine::SettleSetAside(RunOutcome& outcome) {
    if (m_strAsidePath.empty() || !m_outputFolder) return;
    const std::wstring aside = std::exchange(m_strAsidePath, {});
    const std::wstring asideName = NamePart(aside, m_services.style);
    if (outcome.kind == RunOutcome::Kind::Converted) {
        // Its other names (hard links) keep the earlier content, as ffmpeg writes a new file.
        if (const auto earlier = m_outputFolder->Look(asideName);
            earlier && earlier->regular && earlier->identity == m_asideIdentity &&
            earlier->names > 1) {
            outcome.message += messages::OtherNamesKeptEarlier(m_strOutputPath, earlier->names - 1);
        }
        if (!m_outputFolder->Remove(asideName, m_asideIdentity)) {
            outcome.message += messages::EarlierKept(aside);
        }
        return;
    }
    // Only into a free name: what is there now (the output of a converter that runs on, a
    // file another program made) is not the run's to replace.
    const MoveOutcome back = m_outputFolder->Rename(asideName, m_asideIdentity, FinalFileName());
    if (back.result != MoveOutcome::Result::Moved) {
        outcome.message +=
            messages::EarlierNotPutBack(m_strOutputPath, aside, messages::MoveFailure(back));
    }
}

}  // namespace vexlo
