// The logic the ports share, written once over each system's calls: here over steps a test
// scripts, the same on every platform. How a destination's lock is taken, and which private
// directories a sweep removes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/destination_lock.h"
#include "platform/private_dir_sweep.h"
#include "support/named_case.h"

namespace vexlo {
namespace {

// Steps that answer from a script, one answer an attempt.
class ScriptedSteps final : public DestinationSteps {
public:
    // One scripted answer for each call to Open: what Open reports, what Lock then gives, and
    // whether the opened file's name still leads to it. The defaults mean a case that lists only
    // {Opened::File} is an attempt that locks and whose name stays put.
    struct Attempt {
        Opened opened;
        LockResult::Status lock = LockResult::Status::Locked;
        Naming naming = Naming::Same;
    };
    explicit ScriptedSteps(std::vector<Attempt> attempts) : attempts_(std::move(attempts)) {}

    // The last attempt's answers stand for every later one.
    Opened Open(std::wstring& error) override {
        // Picks the attempt from the number of earlier opens, held at the last one. With three
        // attempts, opens 0, 1 and 2 use attempts 0, 1 and 2, and any later open reuses attempt 2.
        now_ = std::min(static_cast<std::size_t>(opened), attempts_.size() - 1);
        // Counts every open so that a case can check how many attempts LockDestinationBy made.
        ++opened;
        // Only a Failed open fills the error. The "TheSystemsReason" case expects this text back
        // unchanged in LockResult::error.
        if (attempts_[now_].opened == Opened::Failed) error = L"Input/output error";
        return attempts_[now_].opened;
    }
    // Lock and NameLeadsTo answer for the attempt the latest Open chose, so they rely on Open
    // having been called first.
    LockResult Lock() override {
        // Any status but Locked, such as Busy, comes back with no lock object. Only Locked hands
        // out a RunLock, which the test sees as lock != nullptr.
        if (attempts_[now_].lock != LockResult::Status::Locked) {
            return {attempts_[now_].lock, nullptr, {}};
        }
        return {LockResult::Status::Locked, std::make_unique<RunLock>(), {}};
    }
    Naming NameLeadsTo(const RunLock&) override { return attempts_[now_].naming; }

    int opened = 0;

private:
    std::vector<Attempt> attempts_;
    std::size_t now_ = 0;
};

using Opened = DestinationSteps::Opened;
using Naming = DestinationSteps::Naming;
using Status = LockResult::Status;

// The script for one case, and what LockDestinationBy must return for it: the status, whether a
// lock object came back, the refusal, the error text and the number of opens.
struct LockCase {
    const char* name;
    std::vector<ScriptedSteps::Attempt> attempts;
    Status status;
    bool holdsLock;
    LockResult::Refusal refusal;
    std::wstring error;
    int opened;
};
VEXLO_PRINT_CASE_AS_NAME(LockCase)

class DestinationLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(DestinationLock, DecidesFromEachStep) {
    const LockCase& c = GetParam();
    ScriptedSteps steps(c.attempts);
    const LockResult taken = LockDestinationBy(steps);
    EXPECT_EQ(taken.status, c.status);
    EXPECT_EQ(taken.lock != nullptr, c.holdsLock);
    EXPECT_EQ(taken.refusal, c.refusal);
    EXPECT_EQ(taken.error, c.error);
    EXPECT_EQ(steps.opened, c.opened);
}

// "MovedThenTaken" locks, finds the name moved, finds it gone, then locks again, for three opens.
// The last two cases repeat one attempt and expect five opens and then Busy, so a destination that
// never settles is given up after five attempts as held by another run. A planted link at open and
// a planted file after locking both end as Failed with PlantedInPlace.
INSTANTIATE_TEST_SUITE_P(
    LockSteps, DestinationLock,
    ::testing::Values(
        LockCase{"Taken", {{Opened::File}}, Status::Locked, true, {}, {}, 1},
        LockCase{"ADeviceIsNotLocked", {{Opened::NotAFile}}, Status::Locked, false, {}, {}, 1},
        LockCase{"NoFolder", {{Opened::NoDirectory}}, Status::NoDirectory, false, {}, {}, 1},
        LockCase{"TheSystemsReason",
                 {{Opened::Failed}},
                 Status::Failed,
                 false,
                 {},
                 L"Input/output error",
                 1},
        LockCase{"AnotherUsersLinkInItsPlace",
                 {{Opened::Planted}},
                 Status::Failed,
                 false,
                 LockResult::Refusal::PlantedInPlace,
                 {},
                 1},
        LockCase{"AnotherUsersFileOnceLocked",
                 {{Opened::File, Status::Locked, Naming::Planted}},
                 Status::Failed,
                 false,
                 LockResult::Refusal::PlantedInPlace,
                 {},
                 1},
        LockCase{
            "AnotherRunHoldsIt", {{Opened::File, Status::Busy}}, Status::Busy, false, {}, {}, 1},
        LockCase{"MovedThenTaken",
                 {{Opened::File, Status::Locked, Naming::Moved}, {Opened::Gone}, {Opened::File}},
                 Status::Locked,
                 true,
                 {},
                 {},
                 3},
        LockCase{"NeverStillForLongCountsAsAnotherRuns",
                 {{Opened::Gone}},
                 Status::Busy,
                 false,
                 {},
                 {},
                 5},
        LockCase{"AlwaysMovedCountsAsAnotherRuns",
                 {{Opened::File, Status::Locked, Naming::Moved}},
                 Status::Busy,
                 false,
                 {},
                 {},
                 5}),
    [](const auto& p) { return std::string(p.param.name); });

// A temporary folder whose directories say what each step finds, and note what was done.
struct FakeLeft {
    // What each check answers for one directory, in the order that positional initialisers fill
    // them. All true is a dead directory of the user's that may go. The test's {true, false, true}
    // clears only aliveFree.
    bool owned = true;
    bool aliveFree = true;
    bool workFree = true;
    bool privateMode = true;
    bool usersOnly = true;
};

class FakeFolder final : public TemporaryFolder {
public:
    class Directory final : public LeftDirectory {
    public:
        Directory(FakeFolder& folder, std::wstring name, FakeLeft left)
            : folder_(folder), name_(std::move(name)), left_(left) {}
        bool OwnedByUser() override { return left_.owned; }
        bool PrivateToOwner() override { return left_.privateMode; }
        bool HoldsOnlyUsersFiles() override { return left_.usersOnly; }
        // Both lock steps note "name step" in the folder, so the test sees which directories got
        // as far as each lock, and in what order.
        bool TakeAlive() override {
            folder_.steps.push_back(name_ + L" alive");
            return left_.aliveFree;
        }
        bool TakeWorkLock() override {
            folder_.steps.push_back(name_ + L" work");
            return left_.workFree;
        }
        // Records the name only; nothing is actually deleted.
        void Remove() override { folder_.removed.push_back(name_); }

    private:
        FakeFolder& folder_;
        std::wstring name_;
        FakeLeft left_;
    };

    // The map yields names in sorted order. The extra name has no entry, so Open returns nullptr
    // for it, as for something that is not a directory.
    std::vector<std::wstring> Names() override {
        std::vector<std::wstring> names;
        for (const auto& [name, left] : directories) names.push_back(name);
        names.emplace_back(L"vexlo-a1b2c3");  // a file, or a link to a directory
        return names;
    }
    std::unique_ptr<LeftDirectory> Open(const std::wstring& name) override {
        // Noted before the lookup, so a name that opens to nothing is still recorded.
        opened.push_back(name);
        const auto it = directories.find(name);
        if (it == directories.end()) return nullptr;
        return std::make_unique<Directory>(*this, name, it->second);
    }

    std::map<std::wstring, FakeLeft> directories;
    std::vector<std::wstring> opened, steps, removed;
};

// Only a directory named as the program names its own, the user's, open to the user alone,
// holding nothing of anyone else's, its program gone and no converter of it running on,
// goes; nothing is taken of one that fails any of these.
TEST(PrivateDirectorySweep, RemovesOnlyTheUsersDeadOnes) {
    FakeFolder folder;
    // The last two fields are given only where they differ. For example, "vexlo-plant1" fails only
    // usersOnly, and "vexlo-shared" fails only privateMode.
    folder.directories = {{L"vexlo-dead01", {}},
                          {L"vexlo-theirs", {false, true, true}},
                          {L"vexlo-living", {true, false, true}},
                          {L"vexlo-runson", {true, true, false}},
                          {L"vexlo-shared", {true, true, true, false}},
                          {L"vexlo-plant1", {true, true, true, true, false}},
                          {L"vexlo-dead-long", {}},
                          {L"vexlo-dead!", {}},
                          {L"else-a1b2c3", {}}};
    // The name rule here is "vexlo-" followed by six characters from the given set.
    // "vexlo-dead-long" has nine, "vexlo-dead!" has a '!', and "else-a1b2c3" lacks the prefix, so
    // none of these three is opened.
    RemoveDeadDirectories(folder, {L"vexlo-", 6, L"abcdefghijklmnopqrstuvwxyz0123456789"});
    EXPECT_EQ(folder.removed, std::vector<std::wstring>{L"vexlo-dead01"});
    EXPECT_EQ(folder.opened, (std::vector<std::wstring>{
                                 L"vexlo-dead01", L"vexlo-living", L"vexlo-plant1", L"vexlo-runson",
                                 L"vexlo-shared", L"vexlo-theirs", L"vexlo-a1b2c3"}));
    // Owned, private and users-only directories reach the alive lock; "theirs", "shared" and
    // "plant1" reach no lock at all. The work lock is tried only after the alive lock is free
    // ("living" stops there). Removal needs both, so only "dead01" goes.
    EXPECT_EQ(folder.steps, (std::vector<std::wstring>{L"vexlo-dead01 alive", L"vexlo-dead01 work",
                                                       L"vexlo-living alive", L"vexlo-runson alive",
                                                       L"vexlo-runson work"}));
}

}  // namespace
}  // namespace vexlo
