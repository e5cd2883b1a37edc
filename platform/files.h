// The file system as the conversion and the monitor need it. One implementation per
// platform (files_posix.cpp, files_win32.cpp); tests substitute failures through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vexlo {

// Which file a name led to when it was looked at: the same identity later means the
// same file, whatever names it has been given since.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What a run notes of a file before it starts, to tell afterwards whether it changed.
struct FileStamp {
    bool regular = false;  // a plain file, not a device, a pipe or a directory
    FileIdentity identity;
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // the data's last change, in the system's finest unit
    std::int64_t changed = 0;   // the last change of the data or of the file's record
    std::uint64_t names = 1;    // the file's names (hard links) in all, where the system counts
    bool folder = false;        // a directory
};

enum class ReadStatus { Data, EndOfData, Failed };

struct ReadChunk {
    ReadStatus status = ReadStatus::EndOfData;
    std::size_t bytes = 0;
    std::wstring error;  // set when status is Failed
};

// An open file that another process may still be writing. A read at the end of the
// data is never final: a later read returns what has been appended since.
class ReadableFile {
public:
    virtual ~ReadableFile() = default;
    virtual ReadChunk Read(char* buffer, std::size_t capacity) = 0;
    // The file that is open, whatever has become of its name since.
    virtual FileIdentity Identity() const = 0;
};

enum class WriteResult { Written, CannotCreate, CannotWrite };

struct WriteOutcome {
    WriteResult result = WriteResult::Written;
    std::wstring reason;    // the system's words for a failure
    FileIdentity identity;  // of the file written
};

struct FileHead {
    bool exists = false;
    bool readable = false;
    std::uintmax_t size = 0;
    std::string bytes;  // the first bytes, up to the limit asked for
    // Whether the file is one the user alone controls: a plain file (not a link) that
    // belongs to the user and that no one else may write.
    bool regular = false;
    bool ownedByUser = false;
    bool othersMayWrite = true;
};

// Why a name cannot serve a run as it needs, in the system's words ("Permission denied");
// no reason when it can. `missing` when there is nothing of that name.
struct Unusable {
    bool missing = false;
    std::wstring reason;
    explicit operator bool() const { return !reason.empty(); }
};

enum class FolderResult { Existed, Made, NotAFolder, Failed, Refused };

struct MoveOutcome {
    enum class Result {
        Moved,
        AnotherFileInPlace,  // the name to move no longer names the file expected
        Failed,              // the system's words in `reason`
        Unsupported,         // a file system that cannot move files (a test's)
    };
    Result result = Result::Moved;
    std::wstring reason;
    // The replaced file's other names (hard links): they keep its earlier content.
    std::uint64_t otherNames = 0;
};

// How another user could rename or replace what a folder holds, through the folder or one
// above it: `folder` is theirs, or others may write in it without the sticky bit; or, on the
// way to a file, a link of theirs leads where they choose.
struct RenameRisk {
    enum class Kind { None, AnotherUsersFolder, OpenWithoutStickyBit, AnotherUsersLink };
    Kind kind = Kind::None;
    std::wstring folder;  // the folder that allows it (the link, for AnotherUsersLink)
    explicit operator bool() const { return kind != Kind::None; }
};

struct FolderOutcome {
    FolderResult result = FolderResult::Existed;
    std::wstring reason;  // the system's words for a failure
    RenameRisk risk{};    // why it was refused
};

// A folder held from a run's start to its end: the names in it are looked up in that very
// folder, never again through its path or the links on the way to it, which may lead
// elsewhere by then. Names are plain names in the folder, without a separator.
class HeldFolder {
public:
    virtual ~HeldFolder() = default;
    // What `name` is in the folder itself, not through a link (a link is no regular file);
    // empty when there is nothing of that name.
    virtual std::optional<FileStamp> Look(const std::wstring& name) = 0;
    // A new, empty file, as FileSystem::MakeOutputFile makes one.
    virtual WriteOutcome MakeOutputFile(const std::wstring& name) = 0;
    // Puts `from` in the place of `to` in one step, only while `from` is the plain file `made`
    // and `to` is the plain file `replaced` or nothing. The file put in place keeps the
    // replaced one's protection: its mode, group, access list and extended attributes (where
    // the group or the access list cannot be kept, the group and others lose their access).
    virtual MoveOutcome MoveOver(const std::wstring& from, const FileIdentity& made,
                                 const std::wstring& to, const FileIdentity& replaced) = 0;
    // Removes `name` only while it is the file `expected`. False when it is still there.
    [[nodiscard]] virtual bool Remove(const std::wstring& name, const FileIdentity& expected) = 0;
    // Gives the plain file `from`, only while it is `expected`, the name `to` in this folder,
    // only while nothing has that name: nothing is ever replaced. AnotherFileInPlace when
    // `from` is not the file expected, or `to` is taken.
    virtual MoveOutcome Rename(const std::wstring& from, const FileIdentity& expected,
                               const std::wstring& to) = 0;
    // The plain file `to` (while it is `made`) takes the protection of `from` (while it is
    // `earlier`) as MoveOver gives the file it puts in place. False when either is not the
    // file expected. Where a new file takes its folder's access list (Windows), nothing.
    virtual bool KeepProtection(const std::wstring& to, const FileIdentity& made,
                                const std::wstring& from, const FileIdentity& earlier) {
        (void)to;
        (void)made;
        (void)from;
        (void)earlier;
        return true;
    }
};

class FileSystem;

// A HeldFolder that looks names up by their paths (`folder`, `separator`, the name), for a
// port whose system cannot hold a folder (held_folder.cpp).
std::unique_ptr<HeldFolder> HoldFolderByName(FileSystem& files, const std::wstring& folder,
                                             wchar_t separator);

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens an existing file read-only, sharing reading and writing with its writer.
    // Never creates the file and never opens it through a link; nullptr when it cannot
    // be opened.
    virtual std::unique_ptr<ReadableFile> OpenShared(const std::wstring& path) = 0;

    // Creates a new file, readable and writable by the user alone, writes every byte and
    // closes it. A name that already exists, also as a link, is never opened: that fails
    // with CannotCreate. When writing or closing fails the new file is removed again.
    virtual WriteOutcome WriteNewFile(const std::wstring& path, std::string_view bytes) = 0;

    // False when the file is still there afterwards.
    [[nodiscard]] virtual bool Remove(const std::wstring& path) = 0;
    // Removes the file the name leads to: through a link, the file ffmpeg wrote, while the
    // link, which the user made, stays. False when that file is still there afterwards.
    [[nodiscard]] virtual bool RemoveWhereItLeads(const std::wstring& path) = 0;

    // True when both names lead to one existing file, whatever their spelling or links.
    virtual bool SameFile(const std::wstring& a, const std::wstring& b) = 0;

    virtual FileHead ReadHead(const std::wstring& path, std::size_t limit) = 0;

    // The file the name leads to now (through links); empty when there is none.
    virtual std::optional<FileStamp> Stat(const std::wstring& path) = 0;

    // Whether the file (through links) can be opened for reading now: ffmpeg's source.
    virtual Unusable WhyCannotRead(const std::wstring& path) = 0;
    // Whether the user may make files in `directory` now: a destination's folder.
    virtual Unusable WhyCannotWriteIn(const std::wstring& directory) = 0;
    // Whether the user may write the existing file (through links) now: a destination that
    // is there already. No reason where the system cannot tell.
    virtual Unusable WhyCannotWrite(const std::wstring& path) {
        (void)path;
        return {};
    }
    // Makes the folder and the folders above it that are missing. NotAFolder when the
    // name is taken by a file; Failed with the system's reason when a folder cannot be made;
    // Refused, with the risk, where the first folder to make would be reached through
    // another user's link or made where another user may rename it (WhyOthersMayRedirect):
    // a folder the user makes is the user's, in a place of the user's or the system's.
    virtual FolderOutcome MakeFolders(const std::wstring& path) = 0;

    // `name` as `folder` compares names: one text for every spelling that finds one file
    // there. Where the file system ignores case (always on Windows; on Linux FAT, exFAT,
    // SMB shares and case-folded folders) "A.ts" and "a.ts" give one text.
    virtual std::wstring ComparedName(const std::wstring& folder, const std::wstring& name) {
        (void)folder;
        return name;
    }

    // Where the name leads: through the links that the name itself is (a link to a link
    // included), the name of the file they lead to, or would make; the folders on the way
    // are kept as they are spelled. The name itself where the system has no such links.
    virtual std::wstring FinalName(const std::wstring& path) { return path; }

    // The name as a process started in another folder must be given it: a name relative to
    // the current folder, made absolute (a device's name stays as it is). The converter is
    // started in a folder of the program's choosing where libraries looked for in the
    // current folder are a risk (Windows); elsewhere it keeps the current folder, and the
    // name is returned as it is.
    virtual std::wstring AbsoluteName(const std::wstring& path) { return path; }

    // Creates a new, empty file for an output, as a program would make it (readable by
    // others as the user's settings allow). A name that already exists, also as a link, is
    // never opened: that fails with CannotCreate.
    virtual WriteOutcome MakeOutputFile(const std::wstring& path) { return WriteNewFile(path, {}); }

    // Puts the file named `from` in the place of `to` in one step, only while `from` still
    // names the file `expected` (a plain file, not a link).
    virtual MoveOutcome MoveOver(const std::wstring& from, const FileIdentity& expected,
                                 const std::wstring& to) {
        (void)from;
        (void)expected;
        (void)to;
        return {MoveOutcome::Result::Unsupported, {}};
    }

    // Gives the file named `from`, only while it names the file `expected` (a plain file,
    // not a link), the name `to` in the same folder, only while nothing has that name.
    virtual MoveOutcome Rename(const std::wstring& from, const FileIdentity& expected,
                               const std::wstring& to) {
        (void)from;
        (void)expected;
        (void)to;
        return {MoveOutcome::Result::Unsupported, {}};
    }

    // Holds `folder` (through the links on the way to it) for a run; empty, with the
    // system's words in `reason`, when it cannot be opened (or held at all).
    virtual std::unique_ptr<HeldFolder> HoldFolder(const std::wstring& folder, wchar_t separator,
                                                   std::wstring& reason) {
        (void)folder;
        (void)separator;
        (void)reason;
        return nullptr;
    }

    // Whether another user could rename or replace what `directory` holds, through it or
    // a folder above it; none when only the user and the system can. A run's files are
    // kept only where no one else can swap them for a link. Where the system gives no such
    // rule to read (Windows, which keeps per-user access lists), none.
    virtual RenameRisk WhyOthersMayRename(const std::wstring& directory) {
        (void)directory;
        return {};
    }
    // Whether another user could have `path` lead to another file than the one it leads to
    // now: a link of theirs on the way (in a folder's name or in the name's own chain of
    // links), or a folder on the way where they may rename what it holds (the rule above).
    // None when only the user and the system can change where the name leads.
    virtual RenameRisk WhyOthersMayRedirect(const std::wstring& path) {
        (void)path;
        return {};
    }
};

}  // namespace vexlo
