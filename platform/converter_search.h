// Where the converter is looked for and which one is run, written once for every platform
// (converter_search.cpp) over the facts each system gives its own way
// (converter_facts_posix.cpp, converter_facts_win32.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/process.h"

namespace vexlo {

enum class FileOwner {
    User,         // the user running the program
    System,       // root; on Windows LocalSystem, Administrators or TrustedInstaller
    AnotherUser,  // anyone else, or an owner that cannot be learned
};

// Who may change one file, as the system records it.
struct WhoMayWrite {
    FileOwner owner = FileOwner::AnotherUser;
    // Whether anyone but its owner, the user and the system may write it: the group or
    // others by its mode on Linux, an entry of its access list on Windows.
    bool othersMayWrite = true;
};

// What the search needs to know of the system.
class ConverterFacts {
public:
    virtual ~ConverterFacts() = default;
    // The converter's file in `folder` ("ffmpeg", "ffmpeg.exe").
    virtual std::wstring FileIn(const std::wstring& folder) const = 0;
    // The folder of the running program's own file; empty when the system cannot say.
    virtual std::wstring ProgramFolder() const = 0;
    // Whether two spellings name one folder, as the system compares names.
    virtual bool SameFolder(const std::wstring& a, const std::wstring& b) const = 0;
    // The PATH's entries in order, as the system splits it.
    virtual std::vector<std::wstring> PathEntries() const = 0;
    // Whether a PATH entry names its folder in full, not from wherever the program started.
    virtual bool IsFullPath(const std::wstring& folder) const = 0;
    // Whether `file` is a plain file there that the system would run.
    virtual bool Runnable(const std::wstring& file) const = 0;
    // Who may change the program: the name itself, then each file it leads through (a
    // link, then its target). Empty when that cannot be learned.
    virtual std::vector<WhoMayWrite> Writers(const std::wstring& file) const = 0;
    // Whether another user may make the name lead to another file between the search and
    // the run: a link of theirs on the way, or a folder on the way where they may rename
    // what it holds (FileSystem::WhyOthersMayRedirect). None where the system cannot say.
    virtual RenameRisk WhyOthersMayRedirect(const std::wstring& file) const = 0;
};

// Why a program is not run from a folder of the search, or None: only one that the user or
// the system owns and that no one else may change, nor any link on the way to it, nor put
// another file in its place. One of which nothing could be learned is taken for another
// user's.
ConverterSkip WhyNotTrusted(const std::vector<WhoMayWrite>& writers);

// The start-up folder first, then the program's own folder (where an install puts ffmpeg
// beside it), each under the trust rule, then the PATH's full entries.
ConverterLocation LocateConverterWith(const ConverterFacts& facts, const std::wstring& startDir);

// This platform's facts, and the converter's file name on it ("ffmpeg", "ffmpeg.exe").
const ConverterFacts& NativeConverterFacts();
extern const wchar_t* const kConverterFileName;

}  // namespace vexlo
