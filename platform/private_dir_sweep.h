// The sweep of the private directories that programs ended outright left behind, written
// once (private_dir_sweep.cpp) over what each system tells of one directory
// (private_dir_posix.cpp, private_dir_win32.cpp).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vexlo {

// A directory found in the temporary folder, open (not through a link). What a step takes
// is held until the object goes.
class LeftDirectory {
public:
    virtual ~LeftDirectory() = default;
    virtual bool OwnedByUser() = 0;
    // Whether it is open to its owner alone exactly as the program makes its own (mode 0700
    // on Linux; on Windows no one else may write it).
    virtual bool PrivateToOwner() = 0;
    // Whether everything in it, the alive file included, is the user's: a name another
    // user put there (while others could write in it) makes it none of the program's.
    virtual bool HoldsOnlyUsersFiles() = 0;
    // Takes the alive file that its program holds for as long as it lives, however it ends:
    // false while it lives, and where there is none or it is no plain file.
    virtual bool TakeAlive() = 0;
    // Takes the directory's own work-directory lock: false while a converter it started
    // runs on.
    virtual bool TakeWorkLock() = 0;
    // Removes its plain files, neither following links nor descending, the alive file
    // last, then the directory.
    virtual void Remove() = 0;
};

class TemporaryFolder {
public:
    virtual ~TemporaryFolder() = default;
    // The names it holds (Open tells the directories among them).
    virtual std::vector<std::wstring> Names() = 0;
    // Null when `name` is no directory (a link to one is none).
    virtual std::unique_ptr<LeftDirectory> Open(const std::wstring& name) = 0;
};

// How the program names its private directories: a prefix, then random characters.
struct PrivateNaming {
    std::wstring prefix;
    std::size_t randomLength = 0;
    std::wstring_view alphabet;  // the characters the random part is made of
};

bool NamedAsPrivate(const std::wstring& name, const PrivateNaming& naming);

// Removes the directories named as private ones whose program has gone: only what a run of
// the user's made (the user's own, open to the user alone, nothing in it of anyone else's),
// their alive file free (their program has ended, however) and their work-directory lock
// free too (no converter of theirs runs on). A folder of the user's that merely bears such a
// name, and that others may write in, stays with all it holds, whatever was planted in it. A
// directory without an alive file (its program was ended in the instant between making the
// directory and the file, or is making it now) cannot be told from one being made: it stays.
void RemoveDeadDirectories(TemporaryFolder& folder, const PrivateNaming& naming);

}  // namespace vexlo
