// The log-line interpretation and the pane's line cap over any text: no failure, fields
// no longer than their form, and no pane line past the limit and its marker.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/common/utf8.h"
#include "core/monitor/line_cap.h"
#include "core/monitor/log_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    vexlo::DecodeUtf8({reinterpret_cast<const char*>(data), size}, text, vexlo::InvalidByte::Keep);
    const vexlo::LogFields fields = vexlo::FieldsOf(text);
    if (fields.duration && fields.duration->size() > 11) std::abort();
    if (fields.time && fields.time->size() > 11) std::abort();
    if (fields.time) (void)vexlo::ClockSeconds(*fields.time);
    (void)vexlo::ClockSeconds(text);

    constexpr std::size_t kLimit = 16;
    const std::wstring marker = L"[cut]";
    vexlo::LineLengthCap cap(kLimit, marker);
    std::wstring shown;
    // The text in pieces, as a run hands it over.
    for (std::size_t at = 0; at < text.size(); at += 5) {
        shown += cap.Admit(std::wstring_view(text).substr(at, 5));
    }
    std::size_t run = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == L'\r' || shown[i] == L'\n') {
            run = 0;
        } else if (++run > kLimit + marker.size()) {
            std::abort();
        }
    }
    return 0;
}
