// Any byte string as a name: quoted for the shell, it reaches a real sh's printf as
// exactly those bytes.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/convert/converter_script.h"
#include "platform/posix/native_name.h"

extern char** environ;

namespace {

// Runs sh -c COMMAND and returns what it printed. posix_spawn, not fork: far quicker
// from a large sanitized process.
std::string RunShell(const std::string& command) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string sh = "sh", dashC = "-c", text = command;
    char* argv[] = {sh.data(), dashC.data(), text.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string name(reinterpret_cast<const char*>(data), size);
    // A file name never holds a NUL byte.
    std::erase(name, '\0');
    const std::wstring wide = vexlo::posix::DecodeName(name);
    const auto quoted = vexlo::QuotePath(wide, vexlo::ScriptDialect::Shell);
    if (!quoted) std::abort();  // the shell carries every name
    const auto bytes = vexlo::posix::EncodeName(*quoted);
    if (!bytes) std::abort();
    if (RunShell("printf '%s' " + *bytes) != name) std::abort();
    return 0;
}
