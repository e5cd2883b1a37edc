#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/native.h"
#include "platform/posix/native_name.h"
#include "platform/startup.h"

namespace vexlo {
namespace {

class PosixCodec : public TextCodec {
public:
    std::optional<std::string> ToEightBit(std::wstring_view text) const override {
        return posix::EncodeName(text);
    }
    std::wstring FromEightBit(std::string_view bytes) const override {
        return posix::DecodeName(bytes);
    }
};

}  // namespace

TextCodec& NativeCodec() {
    static PosixCodec codec;
    return codec;
}

HostStyle NativeHostStyle() { return kPosixStyle; }

std::wstring CurrentDirectory() {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return posix::DecodeName(buffer);
        }
        if (errno != ERANGE) return L".";
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace vexlo
