// What a window shows of a run outside its controls: the title with the percentage and
// where a queue stands, and whether to ask for the user's attention when a run or a queue
// ends. Every window computes it here and only draws it.
#pragma once

#include <optional>
#include <string>

#include "core/dialog/dialog_window.h"

namespace vexlo {

// What the title and the request for attention follow, as a window knows it.
struct TitleState {
    // A run is in progress, `percent` of the way.
    bool running = false;
    int percent = 0;
    // The queue's file in hand, from its start until its run ends; none outside a queue.
    std::optional<QueuePosition> position;
    // What has just ended, when the state is taken at an end.
    enum class Ended { Nothing, Run, Queue };
    Ended ended = Ended::Nothing;
    // A queue is under way: a run that ends is one of its files, not the end of it.
    bool queueRunning = false;
    // The window is the one in front, where the user is looking.
    bool inFront = true;
};

struct WindowTitle {
    std::wstring text;
    bool askForAttention = false;
};

// During a run the title starts with the percentage ("42% - Vexlo 1.0.0.1"), and in a
// queue names the file in hand from its start ("0% - File 3 of 10: clip.mp4 - Vexlo
// 1.0.0.1"); otherwise it is the dialog's caption. A run's end asks for attention when the
// window is behind another, unless a queue goes on after it: a queue asks once, at its end.
WindowTitle TitleFor(const TitleState& state);

// The title during a run: the percentage, what the run works on when there is a subject,
// and the dialog's caption.
std::wstring RunCaption(int percent, const std::wstring& subject = {});

}  // namespace vexlo
