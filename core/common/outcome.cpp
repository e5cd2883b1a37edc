/*
 * Builds each kind of RunOutcome with the message the user sees, and turns such a message into
 * what a screen reader hears. The factories fill kind, exit and message and leave converterTail
 * and converterNames empty for the caller to fill. Only Failed derives its text, from
 * messages::ConversionFailed.
 */
#include "core/common/outcome.h"

#include <utility>

#include "core/common/messages.h"

namespace vexlo {

RunOutcome RunOutcome::Converted() {
    return {Kind::Converted, {}, messages::kConversionOk, {}, {}};
}

RunOutcome RunOutcome::Failed(ConverterExit exit) {
    // The message is made from exit before the next line moves exit into the outcome.
    std::wstring message = messages::ConversionFailed(exit);
    return {Kind::Failed, std::move(exit), std::move(message), {}, {}};
}

RunOutcome RunOutcome::Refused(std::wstring message) {
    return {Kind::Refused, {}, std::move(message), {}, {}};
}

RunOutcome RunOutcome::CouldNotStart(std::wstring message) {
    return {Kind::CouldNotStart, {}, std::move(message), {}, {}};
}

RunOutcome RunOutcome::LogUnreadable(std::wstring message) {
    return {Kind::LogUnreadable, {}, std::move(message), {}, {}};
}

RunOutcome RunOutcome::Stopped() { return {Kind::Stopped, {}, messages::kStopped, {}, {}}; }

std::wstring SpokenOutcome(std::wstring_view message) {
    std::wstring spoken;
    for (std::size_t i = 0; i < message.size(); ++i) {
        // A CR followed by LF is dropped so that the pair becomes one line feed, and a lone CR
        // becomes a line feed. For example, "\r\nConversion stopped !" becomes "\nConversion
        // stopped !" and then, trimmed, "Conversion stopped !".
        if (message[i] == L'\r' && i + 1 < message.size() && message[i + 1] == L'\n') continue;
        spoken += message[i] == L'\r' ? L'\n' : message[i];
    }
    const std::size_t first = spoken.find_first_not_of(L" \t\n");
    // An empty message, or one of only blanks, gives an empty string.
    if (first == std::wstring::npos) return {};
    return spoken.substr(first, spoken.find_last_not_of(L" \t\n") - first + 1);
}

}  // namespace vexlo
