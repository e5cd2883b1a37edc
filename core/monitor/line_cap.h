// The log pane's lines have a length limit: a log line of any length, even one without
// a line end, costs the pane no more than the limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexlo {

class LineLengthCap {
public:
    LineLengthCap(std::size_t limit, std::wstring marker)
        : limit_(limit), marker_(std::move(marker)) {}

    // The part of `text` that goes to the pane. Every CR or LF starts a new line; the
    // characters of one line past the limit are dropped, the marker shown once in their
    // place.
    std::wstring Admit(std::wstring_view text);
    // A new line starts (a line end that the text itself does not carry).
    void NewLine() {
        length_ = 0;
        cut_ = false;
    }

private:
    std::size_t limit_;
    std::wstring marker_;
    std::size_t length_ = 0;
    bool cut_ = false;
};

}  // namespace vexlo
