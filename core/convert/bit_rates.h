// The bit rates the program offers: one table read by the bit-rate list, the converter
// script and the command line's --rate.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vexlo {

// A bit rate the program offers, and the bit-rate list's entry for it.
struct BitRate {
    std::int32_t kbps;
    const wchar_t* label;
};

// The rates offered, in the bit-rate list's order; an entry's text is never parsed.
inline constexpr std::array<BitRate, 2> BITRATE_KBPS{{{2500, L"2500 Kb/s"}, {4000, L"4000 Kb/s"}}};

// The rate for a list selection, or nothing when no entry is selected.
std::optional<std::int32_t> RateForSelection(int selection);
// The list's selection for a rate, or nothing when the rate is not offered.
std::optional<int> SelectionForRate(std::int32_t kbps);

}  // namespace vexlo
