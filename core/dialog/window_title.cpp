#include "core/dialog/window_title.h"

#include "core/common/messages.h"
#include "core/dialog/dialog_template.h"

namespace vexlo {

std::wstring RunCaption(int percent, const std::wstring& subject) {
    std::wstring caption = std::to_wstring(percent) + L"% - ";
    if (!subject.empty()) caption += subject + L" - ";
    return caption + DialogCaption();
}

std::wstring QueueCaption(const QueuePosition& position, int percent) {
    return RunCaption(percent,
                      messages::QueuePosition(position.number, position.count, position.name));
}

}  // namespace vexlo
