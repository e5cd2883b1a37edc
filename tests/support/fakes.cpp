/*
 * Implements the memory file system and the recording launcher declared beside it. Each file is an
 * entry holding shared bytes, an index that serves as its identity and a version that Append
 * raises. A reader shares the bytes, so text appended after it opened shows up in its later reads.
 * MemoryReadable holds references to failRead and atEndOfData, so the MemoryFiles must outlive its
 * readers. Launch puts a fresh FakeConverterState in `state`, and the FakeRun it returns polls and
 * stops through that state.
 */
#include "support/fakes.h"

#include <cwctype>
#include <utility>

namespace vexlo::test {
namespace {

class MemoryReadable : public ReadableFile {
public:
    MemoryReadable(std::shared_ptr<std::string> data, const bool& fail,
                   std::function<void()>& atEnd, std::uint64_t index)
        : data_(std::move(data)), fail_(fail), atEnd_(atEnd), index_(index) {}
    // failRead is looked up on every call, so setting it after opening fails the next read. A read
    // that finds nothing left clears atEndOfData before calling it, so the hook runs once even if
    // it appends; what it appends is returned by the following read.
    ReadChunk Read(char* buffer, std::size_t capacity) override {
        if (fail_) return {ReadStatus::Failed, 0, L"Input/output error"};
        // Bytes are only ever appended, so pos_ never passes the size and this subtraction cannot
        // wrap.
        const std::size_t n = std::min(capacity, data_->size() - pos_);
        if (n == 0) {
            if (atEnd_) std::exchange(atEnd_, nullptr)();
            return {ReadStatus::EndOfData, 0, {}};
        }
        data_->copy(buffer, n, pos_);
        pos_ += n;
        return {ReadStatus::Data, n, {}};
    }
    // The same identity that WriteNewFile and Stat give for this entry, so code can check that the
    // file it opened is the one still at the path.
    FileIdentity Identity() const override { return {1, index_}; }

private:
    std::shared_ptr<std::string> data_;
    const bool& fail_;
    std::function<void()>& atEnd_;
    std::uint64_t index_;
    std::size_t pos_ = 0;
};

// Destroying the lock erases its name from the shared set, so the same name can be locked again;
// copying is deleted so that only one object erases it.
class FakeLock : public RunLock {
public:
    FakeLock(std::shared_ptr<std::set<std::wstring>> locked, std::wstring directory)
        : locked_(std::move(locked)), directory_(std::move(directory)) {}
    ~FakeLock() override { locked_->erase(directory_); }
    FakeLock(const FakeLock&) = delete;
    FakeLock& operator=(const FakeLock&) = delete;

private:
    std::shared_ptr<std::set<std::wstring>> locked_;
    std::wstring directory_;
};

class FakeRun : public ConverterRun {
public:
    explicit FakeRun(std::shared_ptr<FakeConverterState> state) : state_(std::move(state)) {}
    // No exit until the test sets one in the shared state; Stop makes the run read as ended by
    // signal 15.
    std::optional<ConverterExit> Poll() override { return state_->exit; }
    void Stop() override {
        state_->stopped = true;
        state_->exit = ConverterExit{ConverterExit::Kind::Signalled, 15};
    }

private:
    std::shared_ptr<FakeConverterState> state_;
};

}  // namespace

// A missing path, or failOpen, gives null.
std::unique_ptr<ReadableFile> MemoryFiles::OpenShared(const std::wstring& path) {
    const auto it = files_.find(path);
    if (it == files_.end() || failOpen) return nullptr;
    return std::make_unique<MemoryReadable>(it->second.data, failRead, atEndOfData,
                                            it->second.index);
}

// The failure switches are checked before the name, and an existing name is refused as an
// exclusive create would be; a new entry starts at version 1 and its index is the identity
// returned.
WriteOutcome MemoryFiles::WriteNewFile(const std::wstring& path, std::string_view bytes) {
    if (failCreate) return {WriteResult::CannotCreate, L"Permission denied", {}};
    if (failWrite) return {WriteResult::CannotWrite, L"No space left on device", {}};
    if (files_.count(path) != 0) return {WriteResult::CannotCreate, L"File exists", {}};
    Entry& entry = files_[path];
    entry = {std::make_shared<std::string>(bytes), nextIndex_++, 1};
    return {WriteResult::Written, {}, {1, entry.index}};
}

// Every call is recorded in `removed`, found or not.
bool MemoryFiles::Remove(const std::wstring& path) {
    removed.push_back(path);
    return files_.erase(path) != 0;
}

// Names that differ only in case are never the same file here, even with ignoresCase.
bool MemoryFiles::SameFile(const std::wstring& a, const std::wstring& b) {
    return a == b && files_.count(a) != 0;
}

// An absent path gives the default head; a file in `foreign` is reported as not owned and writable
// by others, and `bytes` holds at most `limit` bytes while `size` is the whole length.
FileHead MemoryFiles::ReadHead(const std::wstring& path, std::size_t limit) {
    FileHead head;
    const auto it = files_.find(path);
    if (it == files_.end()) return head;
    head.exists = head.readable = head.regular = true;
    head.ownedByUser = foreign.count(path) == 0;
    head.othersMayWrite = !head.ownedByUser;
    head.size = it->second.data->size();
    head.bytes = it->second.data->substr(0, limit);
    return head;
}

// The folder is ignored; with ignoresCase, L"Clip.MP4" becomes L"clip.mp4".
std::wstring MemoryFiles::ComparedName(const std::wstring&, const std::wstring& name) {
    if (!ignoresCase) return name;
    std::wstring folded = name;
    for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return folded;
}

// Registered folders win over files of the same name; for a file the version fills the last two
// fields, so each Append changes the stamp.
std::optional<FileStamp> MemoryFiles::Stat(const std::wstring& path) {
    if (const auto folder = folders.find(path); folder != folders.end()) {
        return FileStamp{false, folder->second, 0, 0, 0};
    }
    const auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    const Entry& e = it->second;
    return FileStamp{true, {1, e.index}, e.data->size(), e.version, e.version};
}

// An entry in `unreadable` is reported before the file's presence is checked.
Unusable MemoryFiles::WhyCannotRead(const std::wstring& path) {
    if (const auto it = unreadable.find(path); it != unreadable.end()) return {false, it->second};
    if (files_.count(path) == 0) return {true, L"No such file or directory"};
    return {};
}

// Checked in order: a missing folder, a file of that name, then `unwritable`.
Unusable MemoryFiles::WhyCannotWriteIn(const std::wstring& directory) {
    if (missingFolders.count(directory) != 0) return {true, L"No such file or directory"};
    if (files_.count(directory) != 0) return {false, L"Not a directory"};
    if (const auto it = unwritable.find(directory); it != unwritable.end()) {
        return {false, it->second};
    }
    return {};
}

// Making a missing folder takes it out of missingFolders, so WhyCannotWriteIn then finds it
// usable.
FolderOutcome MemoryFiles::MakeFolders(const std::wstring& path) {
    if (files_.count(path) != 0) return {FolderResult::NotAFolder, {}};
    if (missingFolders.erase(path) != 0) return {FolderResult::Made, {}};
    return {};
}

// The identity is checked before moveFails, and an entry already at `to` is overwritten, unlike
// Rename.
MoveOutcome MemoryFiles::MoveOver(const std::wstring& from, const FileIdentity& expected,
                                  const std::wstring& to) {
    const auto it = files_.find(from);
    if (it == files_.end()) return {MoveOutcome::Result::Failed, L"No such file or directory"};
    if (FileIdentity{1, it->second.index} != expected) {
        return {MoveOutcome::Result::AnotherFileInPlace, {}};
    }
    if (!moveFails.empty()) return {MoveOutcome::Result::Failed, moveFails};
    Entry moved = it->second;
    files_.erase(it);
    files_[to] = moved;
    return {};
}

MoveOutcome MemoryFiles::Rename(const std::wstring& from, const FileIdentity& expected,
                                const std::wstring& to) {
    const auto it = files_.find(from);
    if (it == files_.end()) return {MoveOutcome::Result::Failed, L"No such file or directory"};
    if (FileIdentity{1, it->second.index} != expected || files_.count(to) != 0) {
        return {MoveOutcome::Result::AnotherFileInPlace, {}};
    }
    if (!renameFails.empty()) return {MoveOutcome::Result::Failed, renameFails};
    Entry moved = it->second;
    files_.erase(it);
    files_[to] = moved;
    return {};
}

// A new entry starts at version 0 and is raised here, so a first Append gives version 1 like
// WriteNewFile; later appends keep the index and so the identity.
void MemoryFiles::Append(const std::wstring& path, const std::string& bytes) {
    Entry& entry = files_[path];
    if (!entry.data) entry = {std::make_shared<std::string>(), nextIndex_++, 0};
    entry.data->append(bytes);
    ++entry.version;
}

std::string MemoryFiles::Contents(const std::wstring& path) const {
    const auto it = files_.find(path);
    return it == files_.end() ? std::string() : *it->second.data;
}

// The start directory is reported as the only place searched, with the configured skip.
ConverterLocation FakeLauncher::LocateConverter(const std::wstring& startDir) {
    ConverterLocation where{std::nullopt, {startDir}, skipped, skippedWhy, {}};
    if (converterPresent) where.path = startDir + L"/ffmpeg";
    return where;
}

LockResult FakeLauncher::LockWorkDirectory(const std::wstring& directory) {
    // A name already in the shared set means another holder has it.
    if (!locked->insert(directory).second) return {LockResult::Status::Busy, nullptr, {}};
    return {LockResult::Status::Locked, std::make_unique<FakeLock>(locked, directory), {}};
}

// The hook runs first and the file is made before its reason is reported, so a failed lock still
// leaves the file. The "destination " prefix keeps these locks apart from a work directory of the
// same path.
LockResult FakeLauncher::LockDestination(const std::wstring& destination) {
    const std::wstring fails = atDestinationLock ? atDestinationLock(destination) : std::wstring();
    if (makesDestinations && !makesDestinations->Exists(destination)) {
        makesDestinations->Append(destination, {});
    }
    if (!fails.empty()) return {LockResult::Status::Failed, nullptr, fails};
    return LockWorkDirectory(L"destination " + destination);
}

// A refused launch records nothing; each launch replaces `state`, so ConverterExit set by the test
// reaches only the latest run.
LaunchResult FakeLauncher::Launch(const std::wstring& scriptPath, const FileIdentity&,
                                  const std::vector<RunLock*>&) {
    if (failLaunch) return {nullptr, L"Resource temporarily unavailable"};
    launched.push_back(scriptPath);
    state = std::make_shared<FakeConverterState>();
    return {std::make_unique<FakeRun>(state), {}};
}

}  // namespace vexlo::test
