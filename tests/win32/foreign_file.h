// A file another user owns, as the test runner makes it when it runs as root
// (foreign_file.sh): wine takes a file's owner from its Unix owner, and shows another
// user's files as the anonymous logon SID's.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace vexlo::test {

// A private directory of theirs in the user's temporary folder, its program gone.
inline std::filesystem::path TheirPrivateDirectory() {
    wchar_t temporary[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temporary);
    return std::filesystem::path(std::wstring(temporary, n)) / "vexlo-theirs0000";
}

inline std::filesystem::path TheirFile() {
    wchar_t windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    return std::filesystem::path(std::wstring(windows, n)).root_path() / "vexlo-foreign" /
           "theirs.ts";
}

// A program of theirs in a folder of its own, that no one else may change.
inline std::filesystem::path TheirProgram() {
    return TheirFile().parent_path() / "tools" / "ffmpeg.exe";
}

}  // namespace vexlo::test
