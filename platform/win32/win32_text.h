// Text for and from the system, shared by the Windows ports (text_codec_win32.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace vexlo::win32 {

// The system's words for an error code.
std::wstring ErrorText(unsigned long error);

// UTF-8 for text a person reads; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);

// WTF-8: UTF-8 that also carries lone surrogates, which file names on Windows may hold,
// so that UTF-16 goes through 8-bit text and back unchanged.
std::string ToWtf8(std::wstring_view text);
std::wstring FromWtf8(std::string_view bytes);

// The code page in which the command interpreter reads the converter script, and so the
// one the script is written in: the ANSI code page, which the launch also gives the
// interpreter's console. Wine's cmd.exe reads batch files in the OEM code page whatever
// the console's, so there it is the OEM code page.
unsigned ScriptCodePage();

// The text codec of Windows: the converter script and its names in ScriptCodePage().
class ScriptCodec final : public TextCodec {
public:
    std::optional<std::string> ToEightBit(std::wstring_view text) const override;
    std::wstring FromEightBit(std::string_view bytes) const override;
};

}  // namespace vexlo::win32
