// Job paths and the converter script from any source, destination and start-up
// directory, in both styles: the paths keep their shape and the script builds or refuses.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "core/common/utf8.h"
#include "core/convert/converter_script.h"
#include "core/convert/job_paths.h"
#include "fuzz/fuzz_support.h"

namespace {

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = vexlo::fuzz::Split<3>(data, size, '\x01');
    std::wstring texts[3];
    for (int i = 0; i < 3; ++i) vexlo::DecodeUtf8(parts[i], texts[i], vexlo::InvalidByte::Keep);
    for (const vexlo::HostStyle style : {vexlo::kPosixStyle, vexlo::kWindowsStyle}) {
        const vexlo::JobPaths job = vexlo::FormJobPaths(texts[0], texts[1], texts[2], style);
        const std::wstring sep(1, style.separator);
        if (job.scriptPath != job.workDirectory + sep + vexlo::kScriptName) std::abort();
        if (job.logPath != job.workDirectory + sep + vexlo::kLogName) std::abort();
        if (job.source != texts[0] || !EndsWith(job.destination, texts[1])) std::abort();
        if (!job.workDirectory.empty() && job.destination.rfind(job.workDirectory, 0) != 0 &&
            job.workDirectory != texts[2]) {
            std::abort();
        }
        (void)vexlo::HasSequencePattern(job.source);
        const auto script = vexlo::BuildScriptText(
            {2500, L"/usr/bin/ffmpeg", job.source, job.destination, job.logPath}, style);
        if (const auto* text = std::get_if<std::wstring>(&script)) {
            if (!EndsWith(*text, L"\nexit\n")) std::abort();
        }
    }
    return 0;
}
