// How the host spells paths and runs the converter script.
#pragma once

namespace vexlo {

enum class ScriptDialect {
    Batch,  // the Windows command interpreter
    Shell,  // the POSIX shell
};

struct HostStyle {
    wchar_t separator;
    // Whether a path whose only separator is its first character ("/name.ts") names a
    // directory, the root. On Windows "\name.ts" counts as naming none.
    bool rootNamesDirectory;
    ScriptDialect dialect;
};

inline constexpr HostStyle kWindowsStyle{L'\\', false, ScriptDialect::Batch};
inline constexpr HostStyle kPosixStyle{L'/', true, ScriptDialect::Shell};

}  // namespace vexlo
