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
    // Whether a finished file in the folder may be replaced. Not in a folder named only by
    // being there: a pattern such as `*` may end with one, and the user never said to write
    // into it.
    bool replaces = true;
};

struct GivenOperands {
    std::vector<std::wstring> names;     // the operands, with the host's separators
    std::optional<std::wstring> outDir;  // --out-dir
    std::optional<std::wstring> output;  // -o
};

// The plan, or the usage error's text. Of two names the second is the DESTINATION when it
// names no file, or ends in .ts and holds no finished file (an empty one is what a run killed
// outright leaves): a mistyped destination ("out.mp4") is then refused for what it is, not
// converted over as a missing source. A .ts that holds a finished file is refused: it may be
// a second source a pattern gave (`*.ts`), and is replaced only when -o names it.
std::variant<OperandPlan, std::wstring> PlanOperands(const GivenOperands& given);

}  // namespace vexlo
