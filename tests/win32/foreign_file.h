// A file another user owns, as the test runner makes it when it runs as root
// (foreign_file.sh): wine takes a file's owner from its Unix owner, and shows another
// user's files as the anonymous logon SID's.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace vexlo::test {

inline std::filesystem::path TheirFile() {
    wchar_t windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    return std::filesystem::path(std::wstring(windows, n)).root_path() / "vexlo-foreign" /
           "theirs.ts";
}

// A private directory of theirs, its program gone, in a temporary folder of its own that
// only the test that looks at it gives a run (no other test's run sweeps it first).
inline std::filesystem::path TheirPrivateDirectory() {
    return TheirFile().parent_path() / "temp" / "vexlo-theirs0000";
}

// A program of theirs in a folder of its own, that no one else may change.
inline std::filesystem::path TheirProgram() {
    return TheirFile().parent_path() / "tools" / "ffmpeg.exe";
}

}  // namespace vexlo::test
