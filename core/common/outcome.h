// How one conversion ended, with the message the user sees for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace vexlo {

struct RunOutcome {
    enum class Kind {
        Converted,      // the converter ended with status 0
        Failed,         // it ended with another status, or was killed by a signal
        Refused,        // nothing was started: the request cannot be carried out safely
        CouldNotStart,  // the script could not be written or the system would not run it
        LogUnreadable,  // the converter log could not be read; the converter was left alone
        Stopped,        // the user interrupted the run
    };

    Kind kind = Kind::Converted;
    ConverterExit exit;    // for Failed, and for Stopped by a signal
    std::wstring message;  // as it reaches the log pane
    // ffmpeg's last lines, one per line, for a failure: its final messages say why.
    std::wstring converterTail;
    // The names ffmpeg was given for the run's files, which its lines name as "file:NAME".
    std::vector<std::wstring> converterNames;

    static RunOutcome Converted();
    static RunOutcome Failed(ConverterExit exit);
    static RunOutcome Refused(std::wstring message);
    static RunOutcome CouldNotStart(std::wstring message);
    static RunOutcome LogUnreadable(std::wstring message);
    static RunOutcome Stopped();
};

// An outcome's message as a window announces it to a screen reader: without the line
// breaks and spaces that set it apart in the log pane, each CR LF as one line feed.
std::wstring SpokenOutcome(std::wstring_view message);

}  // namespace vexlo
