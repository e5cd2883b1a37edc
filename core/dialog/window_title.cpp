#include "core/dialog/window_title.h"

#include "core/dialog/dialog_template.h"

namespace vexlo {

std::wstring RunCaption(int percent, const std::wstring& subject) {
    std::wstring caption = std::to_wstring(percent) + L"% - ";
    if (!subject.empty()) caption += subject + L" - ";
    return caption + DialogCaption();
}

}  // namespace vexlo
