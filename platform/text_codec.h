// 8-bit text where it leaves the program: the converter script and names given to
// the system. UTF-8 on Linux; on Windows the code page the command interpreter reads the
// script in (the ANSI one, the OEM one under wine).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexlo {

class TextCodec {
public:
    virtual ~TextCodec() = default;
    // Empty when a character cannot be held faithfully: the caller must refuse the text
    // rather than let a substitute character name another file.
    virtual std::optional<std::string> ToEightBit(std::wstring_view text) const = 0;
    virtual std::wstring FromEightBit(std::string_view bytes) const = 0;
};

}  // namespace vexlo
