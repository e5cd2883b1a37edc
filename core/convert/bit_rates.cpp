/*
 * Maps between a position in BITRATE_KBPS and its rate in kilobits per second.
 */
#include "core/convert/bit_rates.h"

#include <cstddef>

namespace vexlo {

std::optional<std::int32_t> RateForSelection(int selection) {
    // A negative selection, such as -1 for none, gives nothing.
    if (selection < 0 || static_cast<std::size_t>(selection) >= BITRATE_KBPS.size()) {
        return std::nullopt;
    }
    return BITRATE_KBPS[static_cast<std::size_t>(selection)].kbps;
}

std::optional<int> SelectionForRate(std::int32_t kbps) {
    for (std::size_t i = 0; i < BITRATE_KBPS.size(); ++i) {
        if (BITRATE_KBPS[i].kbps == kbps) return static_cast<int>(i);
    }
    return std::nullopt;
}

}  // namespace vexlo
