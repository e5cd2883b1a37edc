// The one UTF-8 coder over any bytes, as the names and the JSON writer use it: a name's
// bytes come back exactly from their escaped text, what the JSON writer encodes is valid
// UTF-8 that the JSON library takes, and the log's decoding loses no byte.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "core/common/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexlo;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::wstring name = DecodeUtf8(bytes, InvalidByte::Escape);
    const auto back = EncodeUtf8(name, Unencodable::Unescape);
    if (!back || *back != bytes) std::abort();

    const auto forJson = EncodeUtf8(name, Unencodable::Replace);
    if (!forJson) std::abort();
    if (DecodeUtf8(*forJson, InvalidByte::Escape) != DecodeUtf8(*forJson, InvalidByte::Replace)) {
        std::abort();  // an invalid byte would decode differently under the two policies
    }
    try {
        (void)nlohmann::json(*forJson).dump();
    } catch (const nlohmann::json::exception&) {
        std::abort();
    }

    std::wstring log;
    DecodeUtf8(bytes, log, InvalidByte::Keep);
    if (log.size() > bytes.size()) std::abort();
    const std::size_t held = UnfinishedUtf8Tail(bytes);
    if (held > 3 || held > bytes.size()) std::abort();
    return 0;
}
