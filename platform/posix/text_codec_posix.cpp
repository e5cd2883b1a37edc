#include <cstring>

#include "core/common/utf8.h"
#include "platform/posix/native_name.h"

namespace vexlo::posix {

// A NUL ends a name for the system: a name holding one cannot be passed faithfully.
std::optional<std::string> EncodeName(std::wstring_view text) {
    if (text.find(L'\0') != std::wstring_view::npos) return std::nullopt;
    return EncodeUtf8(text, Unencodable::Unescape);
}

std::wstring DecodeName(std::string_view bytes) { return DecodeUtf8(bytes, InvalidByte::Escape); }

std::string NativeName(const std::wstring& path) {
    auto name = EncodeName(path);
    return name ? *name : std::string();
}

std::wstring ErrorText(int error) { return DecodeName(std::strerror(error)); }

std::optional<std::string> NameCodec::ToEightBit(std::wstring_view text) const {
    return EncodeName(text);
}

std::wstring NameCodec::FromEightBit(std::string_view bytes) const { return DecodeName(bytes); }

}  // namespace vexlo::posix
