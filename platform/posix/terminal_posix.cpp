#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "platform/native.h"
#include "platform/terminal.h"

namespace vexlo {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

}  // namespace

bool IsInteractive(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

void WriteText(std::FILE* stream, std::wstring_view text) {
    const std::string bytes = NativeCodec().ToEightBit(text).value_or("?");
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

std::wstring ArgumentText(std::string_view argument) {
    return NativeCodec().FromEightBit(argument);
}

std::string ArgumentBytes(std::wstring_view argument) {
    return NativeCodec().ToEightBit(argument).value_or(std::string());
}

void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // A closed terminal (SIGHUP) or a reader that has gone (SIGPIPE, as after `| head`)
    // stops the run as Ctrl-C does, so that no converter outlives the command line.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &action, nullptr);
}

bool Interrupted() { return g_interrupted != 0; }

void InterruptHandled() {}

bool EnableCursorMoves(std::FILE* stream) {
    const char* term = std::getenv("TERM");
    return IsInteractive(stream) && term && *term && std::string_view(term) != "dumb";
}

}  // namespace vexlo
