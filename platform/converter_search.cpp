#include "platform/converter_search.h"

namespace vexlo {

ConverterSkip WhyNotTrusted(const std::vector<WhoMayWrite>& writers) {
    if (writers.empty()) return ConverterSkip::OwnedByAnotherUser;
    // A link whose target is trusted is only as safe as the link: each file on the way
    // counts, the name itself first.
    for (const WhoMayWrite& file : writers) {
        if (file.owner == FileOwner::AnotherUser) return ConverterSkip::OwnedByAnotherUser;
        if (file.othersMayWrite) return ConverterSkip::OthersMayChange;
    }
    return ConverterSkip::None;
}

ConverterLocation LocateConverterWith(const ConverterFacts& facts, const std::wstring& startDir) {
    ConverterLocation where;
    std::vector<std::wstring> local{startDir};
    const std::wstring programFolder = facts.ProgramFolder();
    if (!programFolder.empty() && !facts.SameFolder(programFolder, startDir)) {
        local.push_back(programFolder);
    }
    where.searched = local;
    // Another user may have put a program in these folders or may change one there: it is
    // passed over, and the first one passed over is said.
    // The script runs the program by its name: a name that another user may make lead to
    // another file after this check would run theirs.
    for (const std::wstring& folder : local) {
        const std::wstring candidate = facts.FileIn(folder);
        if (!facts.Runnable(candidate)) continue;
        ConverterSkip why = WhyNotTrusted(facts.Writers(candidate));
        RenameRisk way;
        if (why == ConverterSkip::None && (way = facts.WhyOthersMayRedirect(candidate))) {
            why = ConverterSkip::OthersMayReplace;
        }
        if (why == ConverterSkip::None) {
            where.path = candidate;
            return where;
        }
        if (where.skipped.empty()) {
            where.skipped = candidate;
            where.skippedWhy = why;
            where.skippedVia = way.folder;
        }
    }
    // The PATH is the user's own choice. Only its full entries: an empty or relative one
    // would mean wherever the program was started, a folder another user may have filled.
    for (const std::wstring& folder : facts.PathEntries()) {
        if (!facts.IsFullPath(folder)) continue;
        const std::wstring candidate = facts.FileIn(folder);
        if (facts.Runnable(candidate)) {
            where.path = candidate;
            return where;
        }
    }
    return where;
}

}  // namespace vexlo
