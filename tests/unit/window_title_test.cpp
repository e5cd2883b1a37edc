// What both windows show of a run outside their controls: the title with the percentage and
// the queue's place, and when a run's or a queue's end asks for the user's attention.
#include "core/dialog/window_title.h"

#include <gtest/gtest.h>

#include "core/dialog/dialog_template.h"

namespace vexlo {
namespace {

using Ended = TitleState::Ended;

// One row of the table: a name shown when the row fails, the state given, the text expected before
// the caption, and whether the window should ask for attention.
struct TitleCase {
    const char* name;
    TitleState state;
    std::wstring before;  // the title is this, then the dialog's caption
    bool attention;
};

// Defaults describe a single run with nothing ended, no queue going on and the window in front;
// since arguments are positional, a case that sets inFront must also spell out every argument
// before it.
TitleState State(bool running, int percent, std::optional<QueuePosition> position = {},
                 Ended ended = Ended::Nothing, bool queueRunning = false, bool inFront = true) {
    TitleState state;
    state.running = running;
    state.percent = percent;
    state.position = std::move(position);
    state.ended = ended;
    state.queueRunning = queueRunning;
    state.inFront = inFront;
    return state;
}

TEST(WindowTitle, FollowsTheRunTheQueueAndTheEnds) {
    const QueuePosition third{3, 10, L"clip.mp4"};
    // Attention is expected only when something ended with the window behind; a file of a queue
    // that ends behind asks nothing while queueRunning is true. A queue position alone brings the
    // title back, at 0% rather than the 42 given.
    const TitleCase cases[] = {
        {"between runs", State(false, 0), L"", false},
        {"a figure of no run shows nothing", State(false, 42), L"", false},
        {"a run", State(true, 42), L"42% - ", false},
        {"a run at its start", State(true, 0), L"0% - ", false},
        {"a run done", State(true, 100), L"100% - ", false},
        {"a queue's file", State(true, 42, third), L"42% - File 3 of 10: clip.mp4 - ", false},
        {"a queue's file before its run", State(false, 42, third),
         L"0% - File 3 of 10: clip.mp4 - ", false},
        {"a run ends in front", State(false, 100, {}, Ended::Run), L"", false},
        {"a run ends behind", State(false, 100, {}, Ended::Run, false, false), L"", true},
        {"a queue's file ends behind, the queue goes on",
         State(false, 100, third, Ended::Run, true, false), L"", false},
        {"a queue's file ends in front", State(false, 100, third, Ended::Run, true, true), L"",
         false},
        {"a queue ends in front", State(false, 0, {}, Ended::Queue), L"", false},
        {"a queue ends behind", State(false, 0, {}, Ended::Queue, false, false), L"", true},
    };
    for (const TitleCase& c : cases) {
        // All rows share one test, so the trace names the row that failed.
        SCOPED_TRACE(c.name);
        const WindowTitle title = TitleFor(c.state);
        // An empty prefix means the caption alone.
        EXPECT_EQ(title.text, c.before + DialogCaption());
        EXPECT_EQ(title.askForAttention, c.attention);
    }
}

}  // namespace
}  // namespace vexlo
