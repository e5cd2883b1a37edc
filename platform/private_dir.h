// A directory of the program's own for a run's files (the converter script and the
// converter log): made new under the user's temporary directory, never an existing one,
// open to the user alone, and removed with what is left in it. A program killed outright
// cannot remove it: the next one removes the user's own that it can tell are dead. One
// implementation per platform (private_dir_posix.cpp, private_dir_win32.cpp).
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace vexlo {

struct PrivateDirectoryResult {
    std::wstring path;   // empty when none could be made
    std::wstring error;  // the system's words for that
    // What tells other runs that the directory's program lives, for as long as it is held
    // (a lock inside it on Linux, a file held open without sharing on Windows).
    std::shared_ptr<void> alive;
    // None made because another user may rename what the temporary directory holds: they
    // could put a directory of theirs in this one's place, and a link in it for the log.
    RenameRisk othersMayRename{};
};

// A new directory named `prefix` followed by random characters. Made in one step that
// fails when the name exists (mkdtemp, CreateDirectory), so no one can have placed it or a
// link there first.
PrivateDirectoryResult MakePrivateDirectory(const std::wstring& prefix);

// Removes the plain files in the directory (neither following links nor descending into
// directories), then the directory. False when it is still there afterwards: so on Windows
// while its program still holds the directory's alive file, with which it goes.
bool RemovePrivateDirectory(const std::wstring& path);

// Owns one such directory for as long as it lives.
class PrivateDirectory {
public:
    explicit PrivateDirectory(const std::wstring& prefix) : made_(MakePrivateDirectory(prefix)) {}
    ~PrivateDirectory() {
        if (!made_.path.empty()) (void)RemovePrivateDirectory(made_.path);
    }
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    bool Made() const { return !made_.path.empty(); }
    const std::wstring& Path() const { return made_.path; }
    const std::wstring& Error() const { return made_.error; }
    const PrivateDirectoryResult& Result() const { return made_; }

private:
    PrivateDirectoryResult made_;
};

}  // namespace vexlo
