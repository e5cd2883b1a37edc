#include "core/common/outcome.h"

#include "core/common/messages.h"

namespace vexlo {

RunOutcome RunOutcome::Converted() { return {Kind::Converted, {}, messages::kConversionOk, {}}; }

RunOutcome RunOutcome::Failed(ConverterExit exit) {
    return {Kind::Failed, exit, messages::ConversionFailed(exit), {}};
}

RunOutcome RunOutcome::Refused(std::wstring message) {
    return {Kind::Refused, {}, std::move(message), {}};
}

RunOutcome RunOutcome::CouldNotStart(std::wstring message) {
    return {Kind::CouldNotStart, {}, std::move(message), {}};
}

RunOutcome RunOutcome::LogUnreadable(std::wstring message) {
    return {Kind::LogUnreadable, {}, std::move(message), {}};
}

RunOutcome RunOutcome::Stopped() { return {Kind::Stopped, {}, messages::kStopped, {}}; }

}  // namespace vexlo
