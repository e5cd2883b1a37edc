// Where a run stands, as one record: the conversion engine builds it from each progress report of
// the converter log and hands it to the front end, which shows it (the bar, the window's
// title and taskbar button, the command line's progress line, --json). The maths of the
// record are here, so that no front end computes a figure of its own. Each run starts from
// an empty record.
#pragma once

#include <optional>
#include <string>

namespace vexlo {

// The bar's scale: a front end's bar runs from 0 to this many steps.
inline constexpr int kProgressSteps = 1000;

struct Progress {
    // ffmpeg's clock texts as it wrote them. The time is "00:00:00.00" from the Duration
    // line until ffmpeg's first report; both are empty in a run's empty record.
    std::wstring time;
    std::wstring duration;
    // The same in seconds, fraction included; none for a text that is no clock ("N/A").
    std::optional<double> timeSeconds;
    std::optional<double> durationSeconds;
    // ffmpeg's last speed as a factor of real time; none until it gives one, or for "N/A".
    std::optional<double> speed;

    // Done, from 0 to 1: the time over the duration; 0 while either is unknown.
    double Fraction() const;
    // Rounded down: 100 only when the time has reached the duration.
    int Percent() const;
    int Steps() const;
    // Nothing reported yet: the run has neither a duration nor a time to show.
    bool Empty() const { return time.empty() && duration.empty(); }
    // The whole seconds the media time still to convert takes at ffmpeg's speed, rounded
    // up; none when the record says too little for it (no speed, no clock, past the
    // duration) or the figure would mean nothing (over 100 hours).
    std::optional<long> SecondsLeft() const;
};

// ffmpeg's speed text ("1.52", "N/A") as a factor; none when it says none.
std::optional<double> SpeedFactor(const std::wstring& speed);

}  // namespace vexlo
