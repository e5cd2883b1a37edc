/*
 * Prepares a Linux process and reports on its surroundings: it reopens any closed standard
 * descriptor 0 to 2 onto /dev/null, reads the current directory and the executable's directory as
 * decoded names, and tells whether a display appears to be set. Operands reach ExpandWildcards
 * already expanded by the shell and are passed through unchanged.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/posix/native_name.h"
#include "platform/startup.h"

namespace vexlo {

bool OpenClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        // Only a descriptor that fcntl reports as EBADF is reopened.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is taken, and every lower one is open by now.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            if (opened >= 0) ::close(opened);
            return false;
        }
    }
    return true;
}

std::wstring CurrentDirectory() {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return posix::DecodeName(buffer);
        }
        // Any error but ERANGE yields ".".
        if (errno != ERANGE) return L".";
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::wstring> ExpandWildcards(const std::wstring& operand) { return {operand}; }

std::wstring ProgramDirectory() {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // A result that fills the buffer may have been cut short, so the buffer doubles (256, then
        // 512) and readlink runs again.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    const std::size_t slash = buffer.rfind('/');
    if (slash == std::string::npos) return {};
    // For "/vexlo" the slash sits at 0, so the directory is "/" rather than empty.
    return posix::DecodeName(slash == 0 ? "/" : buffer.substr(0, slash));
}

bool HasDisplay() {
    // Any of these set to a non-empty value counts.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace vexlo
