// A held folder for a system that cannot hold one: each name is looked up by its path. The
// checks before the run keep other users from changing where the path leads meanwhile.
#include "platform/files.h"

namespace vexlo {
namespace {

class FolderByName final : public HeldFolder {
public:
    FolderByName(FileSystem& files, std::wstring folder, wchar_t separator)
        : files_(files), folder_(std::move(folder)), separator_(separator) {}

    // A head read with a limit of 0 reads no bytes and only tells whether the name exists. A name
    // that exists but cannot be stat-ed still returns an empty FileStamp rather than nothing, so
    // callers treat it as occupied. It counts as regular only if both the head and the stat say
    // so.
    std::optional<FileStamp> Look(const std::wstring& name) override {
        const std::wstring path = Path(name);
        const FileHead head = files_.ReadHead(path, 0);
        if (!head.exists) return std::nullopt;
        auto stamp = files_.Stat(path);
        if (!stamp) return FileStamp{};
        stamp->regular = stamp->regular && head.regular;
        return stamp;
    }

    WriteOutcome MakeOutputFile(const std::wstring& name) override {
        return files_.MakeOutputFile(Path(name));
    }

    MoveOutcome MoveOver(const std::wstring& from, const FileIdentity& made, const std::wstring& to,
                         const FileIdentity& replaced) override {
        // The move is refused when the target exists and is either not regular or not the replaced
        // file. When nothing is at the target, the move goes ahead.
        const auto there = Look(to);
        if (there && (!there->regular || there->identity != replaced)) {
            return {MoveOutcome::Result::AnotherFileInPlace, {}};
        }
        MoveOutcome moved = files_.MoveOver(Path(from), made, Path(to));
        // If the replaced file had other names, the outcome reports how many remain: a file with 3
        // names leaves otherNames 2.
        if (moved.result == MoveOutcome::Result::Moved && there && there->names > 1) {
            moved.otherNames = there->names - 1;
        }
        return moved;
    }

    MoveOutcome Rename(const std::wstring& from, const FileIdentity& expected,
                       const std::wstring& to) override {
        // Any file already at the target refuses the rename, whatever it is.
        if (Look(to)) return {MoveOutcome::Result::AnotherFileInPlace, {}};
        return files_.Rename(Path(from), expected, Path(to));
    }

    bool Remove(const std::wstring& name, const FileIdentity& expected) override {
        const auto there = Look(name);
        // A name that is already gone counts as removed.
        if (!there) return true;
        if (!there->regular || there->identity != expected) return false;
        return files_.Remove(Path(name));
    }

private:
    // With folder "/tmp" and separator '/', name "a" becomes "/tmp/a". With folder "/tmp/" it
    // becomes "/tmp/a" too, and an empty folder leaves the name unchanged.
    std::wstring Path(const std::wstring& name) const {
        if (folder_.empty()) return name;
        return folder_.back() == separator_ ? folder_ + name : folder_ + separator_ + name;
    }

    FileSystem& files_;
    std::wstring folder_;
    wchar_t separator_;
};

}  // namespace

std::unique_ptr<HeldFolder> HoldFolderByName(FileSystem& files, const std::wstring& folder,
                                             wchar_t separator) {
    return std::make_unique<FolderByName>(files, folder, separator);
}

}  // namespace vexlo
