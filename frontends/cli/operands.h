// What the names after `vexlo convert` mean (the help's "SOURCE, DESTINATION and FOLDER"):
// each SOURCE into NAME.ts beside it, as the window suggests; one SOURCE into its
// DESTINATION; or every SOURCE into a folder, named by --out-dir, by -o, or as the last name.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vexlo {

struct OperandPlan {
    enum class Form { Beside, Pair, Folder } form = Form::Beside;
    // As given, patterns not yet expanded.
    std::vector<std::wstring> sources;
    // The DESTINATION of a pair, or the folder, without separators at its end.
    std::wstring target;
};

struct GivenOperands {
    std::vector<std::wstring> names;     // the operands, with the host's separators
    std::optional<std::wstring> outDir;  // --out-dir
    std::optional<std::wstring> output;  // -o
};

// The plan, or the usage error's text. Of two names the second is the DESTINATION when it
// ends in .ts or names no file: a mistyped destination ("out.mp4") is then refused for
// what it is, not converted over as a missing source.
std::variant<OperandPlan, std::wstring> PlanOperands(const GivenOperands& given);

}  // namespace vexlo
