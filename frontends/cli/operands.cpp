#include "frontends/cli/operands.h"

#include <algorithm>
#include <cstddef>

#include "core/common/messages.h"
#include "core/common/text.h"
#include "core/convert/replace_guard.h"
#include "platform/native.h"
#include "platform/startup.h"

namespace vexlo {
namespace {

// Windows takes a slash for a separator too.
bool IsSeparator(wchar_t c) { return c == L'/' || c == NativeHostStyle().separator; }

// A folder there, or a name that says it is one by its separator at the end ("out/").
bool NamesFolder(const std::wstring& name) {
    if (name.empty()) return false;
    if (IsSeparator(name.back())) return true;
    const auto there = NativeFiles().Stat(name);
    return there && there->folder;
}

// A name that is, or whose pattern matches, a file there: a SOURCE.
bool NamesFile(const std::wstring& name) {
    if (name.empty()) return false;
    const std::vector<std::wstring> matched = ExpandWildcards(name);
    return std::any_of(matched.begin(), matched.end(), [](const std::wstring& path) {
        return NativeFiles().Stat(path).has_value();
    });
}

// A finished file under the name (through links; an empty one, as a run killed outright
// leaves, is none), or under a name its pattern matches.
bool NamesFinishedFile(const std::wstring& name) {
    if (name.empty()) return false;
    const std::vector<std::wstring> matched = ExpandWildcards(name);
    return std::any_of(matched.begin(), matched.end(), [](const std::wstring& path) {
        return HoldsFinishedFile(NativeFiles(), path);
    });
}

// "out/" is the folder "out": a destination in it is joined with one separator. A root, or
// on Windows a drive's root ("C:\"), keeps its own.
std::wstring WithoutEndSeparators(std::wstring folder) {
    while (folder.size() > 1 && IsSeparator(folder.back()) && folder[folder.size() - 2] != L':') {
        folder.pop_back();
    }
    return folder;
}

OperandPlan Folder(std::vector<std::wstring> sources, const std::wstring& folder,
                   bool replaces = true) {
    return {OperandPlan::Form::Folder, std::move(sources), WithoutEndSeparators(folder), replaces};
}

}  // namespace

std::variant<OperandPlan, std::wstring> PlanOperands(const GivenOperands& given) {
    const std::vector<std::wstring>& names = given.names;
    if (given.output && given.outDir) return std::wstring(messages::kOutputAndOutDir);
    if (names.empty()) return std::wstring(messages::kGiveFiles);
    if (given.outDir) return Folder(names, *given.outDir);
    if (given.output) {
        if (given.output->empty()) return messages::EmptyOperand(true);
        if (NamesFolder(*given.output)) return Folder(names, *given.output);
        if (names.size() > 1) return std::wstring(messages::kOutputTakesOneSource);
        return OperandPlan{OperandPlan::Form::Pair, names, *given.output};
    }
    const std::wstring& last = names.back();
    const std::vector<std::wstring> rest(names.begin(), names.end() - 1);
    if (names.size() >= 2 && NamesFolder(last)) return Folder(rest, last, IsSeparator(last.back()));
    if (names.size() == 2 && HasTsExtension(last)) {
        if (NamesFinishedFile(last)) return messages::SecondNameThere(names.front(), last);
        return OperandPlan{OperandPlan::Form::Pair, rest, last};
    }
    if (names.size() == 2 && !NamesFile(last)) {
        return OperandPlan{OperandPlan::Form::Pair, rest, last};
    }
    return OperandPlan{OperandPlan::Form::Beside, names, {}};
}

}  // namespace vexlo
