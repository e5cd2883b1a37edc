/*
 * Builds the window title and the attention flag from a TitleState: at an end it falls back to the
 * dialog's caption, otherwise it shows the percentage and, in a queue, the file's position.
 */
#include "core/dialog/window_title.h"

#include "core/common/messages.h"
#include "core/dialog/dialog_template.h"

namespace vexlo {

std::wstring RunCaption(int percent, const std::wstring& subject) {
    std::wstring caption = std::to_wstring(percent) + L"% - ";
    if (!subject.empty()) caption += subject + L" - ";
    return caption + DialogCaption();
}

WindowTitle TitleFor(const TitleState& state) {
    WindowTitle title;
    // After a queue's file ends, the queue is still running, so no attention is asked; the queue's
    // own end asks once.
    switch (state.ended) {
        case TitleState::Ended::Run:
            title.text = DialogCaption();
            title.askForAttention = !state.queueRunning && !state.inFront;
            return title;
        case TitleState::Ended::Queue:
            title.text = DialogCaption();
            title.askForAttention = !state.inFront;
            return title;
        case TitleState::Ended::Nothing:
            break;
    }
    // A queue's file shows from its start, before ffmpeg has said anything.
    const int percent = state.running ? state.percent : 0;
    // A queued file that has not started running shows 0%, e.g. "0% - File 3 of 10: clip.mp4 -
    // ...".
    if (state.position) {
        title.text = RunCaption(
            percent, messages::QueuePosition(state.position->number, state.position->count,
                                             state.position->name));
    } else {
        title.text = state.running ? RunCaption(percent) : DialogCaption();
    }
    return title;
}

}  // namespace vexlo
