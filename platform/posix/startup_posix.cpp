#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/posix/native_name.h"
#include "platform/startup.h"

namespace vexlo {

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

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace vexlo
