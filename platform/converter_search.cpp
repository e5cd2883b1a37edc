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
    // Another user may have put a program in a folder of the search or may change one there:
    // it is passed over, and the first one passed over is said. The PATH too: a folder on it
    // that others may write (a shared bin folder, one left open by mistake) would otherwise
    // run their program in the user's name, with the user's files.
    // The script runs the program by its name: a name that another user may make lead to
    // another file after this check would run theirs.
    const auto trusted = [&](const std::wstring& folder) {
        const std::wstring candidate = facts.FileIn(folder);
        if (!facts.Runnable(candidate)) return false;
        ConverterSkip why = WhyNotTrusted(facts.Writers(candidate));
        RenameRisk way;
        if (why == ConverterSkip::None && (way = facts.WhyOthersMayRedirect(candidate))) {
            why = ConverterSkip::OthersMayReplace;
        }
        if (why == ConverterSkip::None) {
            where.path = candidate;
            return true;
        }
        if (where.skipped.empty()) {
            where.skipped = candidate;
            where.skippedWhy = why;
            where.skippedVia = way.folder;
        }
        return false;
    };
    for (const std::wstring& folder : local) {
        if (trusted(folder)) return where;
    }
    // Only the PATH's full entries: an empty or relative one would mean wherever the program
    // was started, a folder another user may have filled.
    for (const std::wstring& folder : facts.PathEntries()) {
        if (facts.IsFullPath(folder) && trusted(folder)) return where;
    }
    return where;
}

}  // namespace vexlo
