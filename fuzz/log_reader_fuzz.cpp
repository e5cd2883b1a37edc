// The log reader fed in random pieces gives the same text as one whole read: the lines
// and pieces joined, each line end a LF, then the bytes held back until the end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/monitor/log_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

using vexlo::LogReader;

// Everything the reader gives now; at the end also what it held back.
void ReadAll(LogReader& reader, std::wstring& text, bool final) {
    std::wstring line;
    while (reader.ReadString(line)) {
        text += line;
        if (reader.LastLineEnded()) text += L'\n';
    }
    if (final && reader.ReadRest(line)) text += line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte says how many of the next bytes are piece lengths; the rest is the log.
    if (size == 0) return 0;
    const std::size_t pieces = std::min<std::size_t>(data[0], size - 1);
    const std::string log(reinterpret_cast<const char*>(data) + 1 + pieces, size - 1 - pieces);

    vexlo::fuzz::OneLogFile whole;
    *whole.log = log;
    LogReader wholeReader(whole);
    wholeReader.Open(L"log.txt");
    std::wstring expected;
    ReadAll(wholeReader, expected, true);

    vexlo::fuzz::OneLogFile growing;
    LogReader reader(growing);
    reader.Open(L"log.txt");
    std::wstring got;
    std::size_t at = 0;
    for (std::size_t i = 0; i < pieces && at < log.size(); ++i) {
        // Lengths up to 255, scaled now and then to cross the reader's buffer.
        std::size_t length = data[1 + i];
        if (length % 7 == 0) length *= 1031;
        length = std::min(length, log.size() - at);
        growing.log->append(log, at, length);
        at += length;
        ReadAll(reader, got, false);
    }
    growing.log->append(log, at, std::string::npos);
    ReadAll(reader, got, true);
    if (got != expected) std::abort();
    return 0;
}
