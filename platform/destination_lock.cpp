#include "platform/destination_lock.h"

namespace vexlo {

LockResult LockDestinationBy(DestinationSteps& steps) {
    using Status = LockResult::Status;
    const auto planted = [] {
        return LockResult{Status::Failed, nullptr, {}, LockResult::Refusal::PlantedInPlace};
    };
    // Another run may make, remove or replace the file between the steps: a few looks, then
    // it counts as another run's.
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::wstring error;
        switch (steps.Open(error)) {
            case DestinationSteps::Opened::File:
                break;
            case DestinationSteps::Opened::NotAFile:
                return {Status::Locked, nullptr, {}};
            case DestinationSteps::Opened::Gone:
                continue;
            case DestinationSteps::Opened::NoDirectory:
                return {Status::NoDirectory, nullptr, {}};
            case DestinationSteps::Opened::Planted:
                return planted();
            case DestinationSteps::Opened::Failed:
                return {Status::Failed, nullptr, std::move(error)};
        }
        LockResult taken = steps.Lock();
        if (taken.status != Status::Locked || !taken.lock) return taken;
        switch (steps.NameLeadsTo(*taken.lock)) {
            case DestinationSteps::Naming::Same:
                return taken;
            case DestinationSteps::Naming::Planted:
                return planted();
            case DestinationSteps::Naming::Moved:
                break;  // a lock on a file that no longer has the name locks nothing
        }
    }
    return {Status::Busy, nullptr, {}};
}

}  // namespace vexlo
