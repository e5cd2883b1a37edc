/*
 * Trims text line by line to a limit carried across calls: each CR or LF resets the count through
 * NewLine, and the overflow of a line is dropped with the marker added once.
 */
#include "core/monitor/line_cap.h"

namespace vexlo {

std::wstring LineLengthCap::Admit(std::wstring_view text) {
    std::wstring out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t lineBreak = text.find_first_of(L"\r\n", i);
        const std::size_t end = lineBreak == std::wstring_view::npos ? text.size() : lineBreak;
        const std::size_t count = end - i;
        // The subtraction is guarded, so a full line leaves zero room and later calls drop its
        // text without a second marker.
        const std::size_t room = limit_ > length_ ? limit_ - length_ : 0;
        if (count <= room) {
            out.append(text.substr(i, count));
            length_ += count;
        } else {
            out.append(text.substr(i, room));
            length_ = limit_;
            if (!cut_) out += marker_;
            cut_ = true;
        }
        if (lineBreak == std::wstring_view::npos) break;
        out += text[lineBreak];
        NewLine();
        i = lineBreak + 1;
    }
    return out;
}

}  // namespace vexlo
