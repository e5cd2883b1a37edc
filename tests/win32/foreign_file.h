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

}  // namespace vexlo::test
