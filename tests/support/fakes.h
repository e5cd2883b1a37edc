// Stand-ins for the platform in tests that must not depend on a real disk or process:
// files kept in memory with failures on demand, and a converter whose end the test decides.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"

namespace vexlo::test {

class MemoryFiles : public FileSystem {
public:
    std::unique_ptr<ReadableFile> OpenShared(const std::wstring& path) override;
    WriteOutcome WriteNewFile(const std::wstring& path, std::string_view bytes) override;
    bool Remove(const std::wstring& path) override;
    bool RemoveWhereItLeads(const std::wstring& path) override { return Remove(path); }
    bool SameFile(const std::wstring& a, const std::wstring& b) override;
    FileHead ReadHead(const std::wstring& path, std::size_t limit) override;
    std::optional<FileStamp> Stat(const std::wstring& path) override;
    std::wstring ComparedName(const std::wstring& folder, const std::wstring& name) override;
    // A file can be read when it is here and not `unreadable`; a folder is there and
    // writable unless it is `missingFolders`, `unwritable` or a file.
    Unusable WhyCannotRead(const std::wstring& path) override;
    Unusable WhyCannotWriteIn(const std::wstring& directory) override;
    FolderOutcome MakeFolders(const std::wstring& path) override;
    // Moves the entry while `from` still names `expected`, unless `moveFails` gives the
    // system's reason for a move that fails (a destination held open without delete sharing).
    MoveOutcome MoveOver(const std::wstring& from, const FileIdentity& expected,
                         const std::wstring& to) override;
    // Renames the entry while `from` still names `expected` and nothing has the name `to`,
    // unless `renameFails` gives the system's reason (a file held open elsewhere).
    MoveOutcome Rename(const std::wstring& from, const FileIdentity& expected,
                       const std::wstring& to) override;
    // A folder here is held by its name, as on a system that cannot hold one.
    std::unique_ptr<HeldFolder> HoldFolder(const std::wstring& folder, wchar_t separator,
                                           std::wstring&) override {
        return HoldFolderByName(*this, folder, separator);
    }

    void Append(const std::wstring& path, const std::string& bytes);
    bool Exists(const std::wstring& path) const { return files_.count(path) != 0; }
    std::string Contents(const std::wstring& path) const;

    bool failCreate = false;
    bool failWrite = false;  // as on a full disk: the file is created, the write fails
    bool failRead = false;
    // Runs once, when a read next finds no more data: what it appends comes after that
    // read, as a writer's lines do that arrive just after the reader has looked.
    std::function<void()> atEndOfData;
    bool failOpen = false;  // as for a log that cannot be opened (yet)
    std::vector<std::wstring> removed;
    // Files that another user owns.
    std::set<std::wstring> foreign;
    // Names with the system's reason why they cannot be read, or written in.
    std::map<std::wstring, std::wstring> unreadable;
    std::map<std::wstring, std::wstring> unwritable;
    std::set<std::wstring> missingFolders;
    std::wstring moveFails;
    std::wstring renameFails;
    // Folders that Stat finds, by each of their names, and whether names are found in any
    // case (as on Windows).
    std::map<std::wstring, FileIdentity> folders;
    bool ignoresCase = false;

private:
    struct Entry {
        std::shared_ptr<std::string> data;
        std::uint64_t index = 0;
        std::int64_t version = 0;
    };
    std::map<std::wstring, Entry> files_;
    std::uint64_t nextIndex_ = 1;
};

struct FakeConverterState {
    std::optional<ConverterExit> exit;
    bool stopped = false;
};

class FakeLauncher : public ProcessLauncher {
public:
    ConverterLocation LocateConverter(const std::wstring& startDir) override;
    LockResult LockWorkDirectory(const std::wstring& directory) override;
    LockResult LockDestination(const std::wstring& destination) override;
    LaunchResult Launch(const std::wstring& scriptPath, const FileIdentity& script,
                        const std::vector<RunLock*>& locks) override;

    bool converterPresent = true;
    std::wstring skipped;  // a converter found and not taken
    ConverterSkip skippedWhy = ConverterSkip::None;
    // Work directories and destinations whose lock is taken, shared by every launcher
    // that holds it.
    std::shared_ptr<std::set<std::wstring>> locked = std::make_shared<std::set<std::wstring>>();
    // Where set, a destination lock makes the file, empty, where there is none, as on Linux.
    MemoryFiles* makesDestinations = nullptr;
    // Runs as each destination lock is about to be taken: what another run does meanwhile. A
    // reason it returns fails that lock, after the file is made, as the system's would.
    std::function<std::wstring(const std::wstring& destination)> atDestinationLock;
    bool failLaunch = false;
    std::vector<std::wstring> launched;
    std::shared_ptr<FakeConverterState> state = std::make_shared<FakeConverterState>();
};

}  // namespace vexlo::test
