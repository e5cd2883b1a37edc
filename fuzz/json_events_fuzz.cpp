// The JSON events over any names and messages: every event is one line of valid JSON, and
// a name the text field cannot hold exactly comes back whole from its bytes field.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "core/common/utf8.h"
#include "frontends/cli/json_events.h"

namespace {

std::string Unhex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

void Check(const std::string& line, const vexlo::Job& job) {
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) std::abort();
    const auto event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_discarded() || !event.is_object()) std::abort();
    for (const auto& [key, name] :
         {std::pair{"source", &job.source}, std::pair{"destination", &job.destination}}) {
        if (!event.contains(key)) continue;
        const bool exact = vexlo::EncodeUtf8(*name, vexlo::Unencodable::Refuse).has_value();
        const std::string bytesKey = std::string(key) + "_bytes";
        if (exact == event.contains(bytesKey)) std::abort();
        if (!exact && Unhex(event.at(bytesKey).get<std::string>()) != vexlo::NameBytes(*name)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The source, the destination and a message, split at zero bytes.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\0');
    const std::size_t second = first == std::string::npos ? first : input.find('\0', first + 1);
    auto part = [&](std::size_t from, std::size_t to) {
        if (from == std::string::npos || from >= input.size()) return std::wstring();
        return vexlo::DecodeUtf8(input.substr(from, to == std::string::npos ? to : to - from),
                                 vexlo::InvalidByte::Escape);
    };
    const vexlo::Job job{part(0, first),
                         part(first == std::string::npos ? first : first + 1, second)};
    vexlo::RunOutcome outcome = vexlo::RunOutcome::Failed({vexlo::ConverterExit::Kind::Exited, 1});
    outcome.converterTail =
        part(second == std::string::npos ? second : second + 1, std::string::npos);
    outcome.message = outcome.converterTail;
    Check(vexlo::StartedEvent(job), job);
    Check(vexlo::FinishedEvent(job, outcome), job);
    return 0;
}
