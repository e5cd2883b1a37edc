#include "core/queue/jobs.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "core/common/messages.h"
#include "core/common/shown_text.h"
#include "core/convert/job_paths.h"

namespace vexlo {
namespace {

// `folder`/NAME.ts for a source .../NAME.ext.
std::wstring DestinationInFolder(const std::wstring& folder, const std::wstring& source,
                                 HostStyle style) {
    return folder + style.separator + TsPathBeside(NamePart(source, style), style);
}

}  // namespace

std::vector<Job> JobsFor(const std::vector<std::wstring>& sources, const std::wstring& folder,
                         HostStyle style) {
    std::vector<Job> jobs;
    jobs.reserve(sources.size());
    for (const std::wstring& source : sources) {
        jobs.push_back({source, folder.empty() ? TsPathBeside(source, style)
                                               : DestinationInFolder(folder, source, style)});
    }
    return jobs;
}

namespace {

std::wstring IdentityText(wchar_t kind, const FileIdentity& identity) {
    return std::wstring(1, kind) + std::to_wstring(identity.device) + L':' +
           std::to_wstring(identity.index);
}

// What tells one destination from another whatever its spelling ("out", "./out",
// "a/../out", a link to a folder or to the file): the file it is when it exists, else its
// folder's identity with its name, else, when even the folder is not there yet (a folder
// still to be made), its text.
std::wstring DestinationKey(FileSystem& files, const std::wstring& destination, HostStyle style) {
    const std::wstring final = files.FinalName(destination);
    // A device has no identity of its own to tell it from another (Windows' NUL, CON).
    if (const auto stamp = files.Stat(final); stamp && stamp->identity != FileIdentity{}) {
        return IdentityText(L'F', stamp->identity);
    }
    const std::wstring separators =
        style.separator == L'/' ? std::wstring(L"/") : std::wstring(L"\\/");
    const auto last = final.find_last_of(separators);
    std::wstring folder = last == std::wstring::npos ? L"." : final.substr(0, last);
    if (last == 0) folder = std::wstring(1, final[0]);
    // "C:" alone is the drive's current folder, not its root.
    if (!style.rootNamesDirectory && folder.size() == 2 && folder[1] == L':') folder += L'\\';
    const std::wstring name = last == std::wstring::npos ? final : final.substr(last + 1);
    if (const auto stamp = files.Stat(folder)) {
        return IdentityText(L'D', stamp->identity) + L'/' + files.ComparedName(folder, name);
    }
    return L'T' + files.ComparedName(folder, final);
}

}  // namespace

std::optional<SameDestination> FindSameDestination(FileSystem& files, const std::vector<Job>& jobs,
                                                   HostStyle style) {
    // The sources there are, by the file each is: a destination that is one of them would be
    // written over while, or before, it is converted.
    std::map<std::wstring, const Job*> sources;
    for (const Job& job : jobs) {
        const auto stamp = files.Stat(files.FinalName(job.source));
        if (stamp && stamp->identity != FileIdentity{}) {
            sources.emplace(IdentityText(L'F', stamp->identity), &job);
        }
    }
    std::map<std::wstring, const Job*> seen;
    for (const Job& job : jobs) {
        const std::wstring key = DestinationKey(files, job.destination, style);
        // A job's own source as its destination is refused by the job's own check.
        if (const auto source = sources.find(key);
            source != sources.end() && source->second != &job) {
            return SameDestination{job, *source->second, true};
        }
        const auto [it, fresh] = seen.emplace(key, &job);
        if (!fresh) return SameDestination{*it->second, job};
    }
    return std::nullopt;
}

std::wstring SameDestinationText(const SameDestination& same) {
    if (same.secondIsSource) {
        return messages::DestinationIsSource(DisplayName(same.first.source),
                                             DisplayName(same.first.destination),
                                             DisplayName(same.second.source));
    }
    return messages::SameDestination(DisplayName(same.first.source),
                                     DisplayName(same.second.source),
                                     DisplayName(same.second.destination));
}

Tally TallyOf(const std::vector<JobRecord>& records) {
    Tally tally;
    for (const JobRecord& record : records) {
        switch (record.state) {
            case JobRecord::State::Skipped:
                ++tally.skipped;
                continue;
            case JobRecord::State::Waiting:
            case JobRecord::State::NotStarted:
                tally.notStarted.push_back(record.job);
                break;
            case JobRecord::State::Done:
                if (record.outcome.kind != RunOutcome::Kind::Converted) {
                    tally.failures.emplace_back(record.job, record.outcome);
                }
                break;
        }
        ++tally.total;
    }
    return tally;
}

std::vector<std::wstring> SummaryLines(
    const Tally& tally, const std::function<std::wstring(const RunOutcome&)>& reason) {
    if (tally.total + tally.skipped <= 1) return {};
    std::vector<std::wstring> lines{
        messages::FilesConverted(tally.Converted(), tally.total, tally.skipped)};
    for (const auto& [job, outcome] : tally.failures) {
        lines.push_back(messages::NotConverted(DisplayName(job.source), reason(outcome)));
    }
    for (const Job& job : tally.notStarted) {
        lines.push_back(messages::NotStarted(DisplayName(job.source)));
    }
    return lines;
}

namespace {

// The first line of `text` with something on it, without the spaces around it.
std::wstring FirstLine(const std::wstring& text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", begin);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(begin, end - begin);
        const auto first = line.find_first_not_of(L" \t");
        if (first != std::wstring::npos) {
            return line.substr(first, line.find_last_not_of(L" \t") - first + 1);
        }
        begin = end + 1;
    }
    return {};
}

// ffmpeg's own words on what went wrong. Its progress reports say nothing of it, nor does its
// banner, nor the indented lines of what it found in the files ("  Duration: ..."), and
// its closing "Conversion failed!" nothing more than the status does (a full disk's "No
// space left on device" comes before it).
bool SaysWhy(const std::wstring& raw) {
    if (raw.empty() || raw.front() == L' ' || raw.front() == L'\t') return false;
    const std::wstring line = FirstLine(raw);
    return !line.empty() && line != L"Conversion failed!" && !line.starts_with(L"frame=") &&
           !line.starts_with(L"size=") && !line.starts_with(L"ffmpeg version ");
}

// `line` without the names of the run's files: words in a file's name say nothing of a
// fault ("Input #0, mov, from 'file:/v/Error in the kitchen.mp4':").
std::wstring WithoutNames(std::wstring line, const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
        if (name.empty()) continue;
        for (auto at = line.find(name); at != std::wstring::npos; at = line.find(name, at)) {
            line.erase(at, name.size());
        }
    }
    return line;
}

// Words ffmpeg's messages of a fault carry, and its encoders' closing statistics
// ("[libx264 @ 0x...] kb/s:508.38") never do: after a full disk's "No space left on
// device" those statistics still follow.
bool NamesAFault(const std::wstring& line) {
    for (const wchar_t* word :
         {L"rror", L"nvalid", L"failed", L"not found", L"No such", L"denied", L"No space", L"annot",
          L"ould not", L"nable to", L"not supported", L"nsupported"}) {
        if (line.find(word) != std::wstring::npos) return true;
    }
    return false;
}

// A report of one of ffmpeg's components, its decoders, demuxers and encoders, which put
// their name first ("[h264 @ 0x55d0] error while decoding MB 3 4"), or ffmpeg's word on a
// packet that did not decode: mostly warnings that ffmpeg goes on after. The contexts of
// ffmpeg's own messages hold a '#' ("[out#0/mpegts @ 0x55d0]").
bool FromAComponent(const std::wstring& line) {
    if (line.starts_with(L"Error while decoding stream #")) return true;
    if (!line.starts_with(L"[")) return false;
    const auto close = line.find(L']');
    const auto at = line.find(L" @ 0x");
    return close != std::wstring::npos && at < close && line.find(L'#') > at;
}

// The last line of `text` that says why, preferring one in which ffmpeg itself names a
// fault, then one in which one of its components does; empty when none says why. `names`
// are the run's files as ffmpeg was given them.
std::wstring LastErrorLine(const std::wstring& text, const std::vector<std::wstring>& names) {
    enum Rank { None, SaysWhyOnly, ComponentsFault, OwnFault };
    std::wstring best;
    Rank bestRank = None;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", begin);
        if (end == std::wstring::npos) end = text.size();
        if (const std::wstring raw = text.substr(begin, end - begin); SaysWhy(raw)) {
            std::wstring line = FirstLine(raw);
            Rank rank = SaysWhyOnly;
            if (NamesAFault(WithoutNames(line, names))) {
                rank = FromAComponent(line) ? ComponentsFault : OwnFault;
            }
            if (rank >= bestRank) {
                best = std::move(line);
                bestRank = rank;
            }
        }
        begin = end + 1;
    }
    return best;
}

// The script hands ffmpeg its names as "file:NAME" so that no name is taken for a
// protocol; ffmpeg names the file the same way, which the user never wrote. Only that
// prefix goes: "file:" within a name (a source called "my file:x.mp4") stays.
void DropFileProtocol(std::wstring& line, const std::vector<std::wstring>& names) {
    constexpr std::wstring_view kPrefix = L"file:";
    for (auto at = line.find(kPrefix); at != std::wstring::npos; at = line.find(kPrefix, at)) {
        const std::wstring_view rest = std::wstring_view(line).substr(at + kPrefix.size());
        const auto named = std::find_if(names.begin(), names.end(), [&](const std::wstring& name) {
            return !name.empty() && rest.starts_with(name);
        });
        if (named == names.end()) {
            at += kPrefix.size();
            continue;
        }
        line.erase(at, kPrefix.size());
        at += named->size();
    }
}

}  // namespace

std::wstring ReasonLine(const RunOutcome& outcome) {
    // A converter stopped by a signal is said by the outcome's message: ffmpeg's last line
    // is then whatever it was doing.
    if (outcome.kind == RunOutcome::Kind::Failed &&
        outcome.exit.kind == ConverterExit::Kind::Exited) {
        if (std::wstring said = LastErrorLine(outcome.converterTail, outcome.converterNames);
            !said.empty()) {
            DropFileProtocol(said, outcome.converterNames);
            return EscapeControls(said);
        }
    }
    // "Error during conversion" heads the messages of a failure; what follows says why.
    const std::wstring& message = outcome.message;
    const std::wstring_view heading = L"Error during conversion";
    if (const auto at = message.find(heading); at != std::wstring::npos) {
        std::wstring rest = FirstLine(message.substr(at + heading.size()));
        if (!rest.empty()) return rest;
    }
    return FirstLine(message);
}

std::wstring SpokenRunOutcome(const RunOutcome& outcome, const std::wstring& file,
                              const std::wstring& saved) {
    std::wstring spoken = SpokenOutcome(outcome.message);
    if (outcome.kind == RunOutcome::Kind::Converted && !saved.empty()) spoken += L"\n" + saved;
    if (outcome.kind != RunOutcome::Kind::Converted && outcome.kind != RunOutcome::Kind::Stopped) {
        if (const std::wstring reason = ReasonLine(outcome);
            spoken.find(reason) == std::wstring::npos) {
            spoken += L"\n" + reason;
        }
    }
    return file.empty() ? spoken : file + L": " + spoken;
}

std::vector<std::wstring> FileLines(const std::vector<JobRecord>& records) {
    std::vector<std::wstring> lines;
    for (const JobRecord& record : records) {
        const std::wstring name = DisplayName(record.job.source);
        switch (record.state) {
            case JobRecord::State::Skipped:
                lines.push_back(messages::Skipped(name, DisplayName(record.job.destination)));
                break;
            case JobRecord::State::Waiting:
            case JobRecord::State::NotStarted:
                lines.push_back(messages::NotStarted(name));
                break;
            case JobRecord::State::Done:
                switch (record.outcome.kind) {
                    case RunOutcome::Kind::Converted:
                        lines.push_back(messages::QueueFileConverted(name));
                        break;
                    case RunOutcome::Kind::Refused:
                        lines.push_back(
                            messages::QueueFileRefused(name, ReasonLine(record.outcome)));
                        break;
                    case RunOutcome::Kind::Stopped:
                        lines.push_back(messages::QueueFileStopped(name));
                        break;
                    case RunOutcome::Kind::Failed:
                    case RunOutcome::Kind::CouldNotStart:
                    case RunOutcome::Kind::LogUnreadable:
                        lines.push_back(
                            messages::QueueFileFailed(name, ReasonLine(record.outcome)));
                        break;
                }
                break;
        }
    }
    return lines;
}

}  // namespace vexlo
