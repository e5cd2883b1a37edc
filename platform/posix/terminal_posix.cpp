#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <string_view>

#include "platform/native.h"
#include "platform/posix/live_converters.h"
#include "platform/posix/native_name.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;
// A pipe whose reading end becomes readable at the first request (never drained): every
// thread waiting on it wakes, and none can miss a request that came just before its wait.
int g_wake[2] = {-1, -1};

void OnInterrupt(int) {
    const int saved = errno;
    g_interrupted = 1;
    // TERM ends the shell at once and lets ffmpeg end cleanly; whatever is left of the
    // group is killed once the shell's end is seen.
    posix::SignalConvertersNow(SIGTERM);
    if (g_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
    }
    errno = saved;
}

std::mutex g_outputMutex;
int g_outputError = 0;

}  // namespace

bool IsInteractive(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

void WriteText(std::FILE* stream, std::wstring_view text) {
    WriteBytes(stream, NativeCodec().ToEightBit(text).value_or("?"));
}

void WriteBytes(std::FILE* stream, std::string_view bytes) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    if (std::fflush(stream) == 0 && written) return;
    const int error = errno;
    // Said once, at the end: the stream is set clear so that the next line is tried again.
    std::clearerr(stream);
    if (stream != stdout || error == EPIPE) return;
    const std::lock_guard lock(g_outputMutex);
    if (g_outputError == 0) g_outputError = error != 0 ? error : EIO;
}

std::wstring StandardOutputError() {
    const std::lock_guard lock(g_outputMutex);
    return g_outputError == 0 ? std::wstring() : posix::ErrorText(g_outputError);
}

std::wstring ArgumentText(std::string_view argument) {
    return NativeCodec().FromEightBit(argument);
}

std::string ArgumentBytes(std::wstring_view argument) {
    return NativeCodec().ToEightBit(argument).value_or(std::string());
}

void CatchInterrupts() {
    if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // A closed terminal (SIGHUP) or a reader that has gone (SIGPIPE, as after `| head`)
    // stops the run as Ctrl-C does, so that no converter outlives the command line.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &action, nullptr);
}

bool Interrupted() { return g_interrupted != 0; }

int InterruptDescriptor() { return g_wake[0]; }

void* InterruptEvent() { return nullptr; }

void InterruptHandled() {}

bool EnableCursorMoves(std::FILE* stream) {
    const char* term = std::getenv("TERM");
    return IsInteractive(stream) && term && *term && std::string_view(term) != "dumb";
}

int TerminalColumns(std::FILE* stream) {
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

}  // namespace vexlo
