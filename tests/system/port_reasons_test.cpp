// What the Linux ports report as typed reasons, which the core's messages word: a file moved
// only while it is the one expected, and the folder through which another user could
// rename what a folder holds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/native.h"
#include "support/temp_dir.h"

namespace vexlo {
namespace {

constexpr uid_t kNobody = 65534;

TEST(MoveOver, MovesOnlyTheFileExpectedAndSaysWhenAnotherIsInItsPlace) {
    test::TempDir dir;
    FileSystem& files = NativeFiles();
    const WriteOutcome made = files.WriteNewFile(dir.Wide("part"), "ts");
    ASSERT_EQ(made.result, WriteResult::Written);
    // Another file under the name: not moved, and said so.
    std::filesystem::rename(dir / "part", dir / "ours");
    test::WriteFile(dir / "part", "someone else's");
    const MoveOutcome other = files.MoveOver(dir.Wide("part"), made.identity, dir.Wide("out.ts"));
    EXPECT_EQ(other.result, MoveOutcome::Result::AnotherFileInPlace);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.ts"));
    // The very file: moved.
    std::filesystem::rename(dir / "ours", dir / "part");
    const MoveOutcome moved = files.MoveOver(dir.Wide("part"), made.identity, dir.Wide("out.ts"));
    EXPECT_EQ(moved.result, MoveOutcome::Result::Moved);
    EXPECT_EQ(test::ReadFile(dir / "out.ts"), "ts");
    // Nothing there: the system's reason.
    const MoveOutcome gone = files.MoveOver(dir.Wide("part"), made.identity, dir.Wide("out.ts"));
    EXPECT_EQ(gone.result, MoveOutcome::Result::Failed);
    EXPECT_FALSE(gone.reason.empty());
}

// The folder that lets another user rename what the work directory holds is named, with
// how: one that others may write without the sticky bit, or one of theirs.
TEST(WhyOthersMayRename, NamesTheFolderThatAllowsIt) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "shared" / "run");
    const std::wstring run = dir.Wide("shared/run");
    EXPECT_FALSE(NativeFiles().WhyOthersMayRename(run));
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 0777), 0);
    const RenameRisk open = NativeFiles().WhyOthersMayRename(run);
    EXPECT_EQ(open.kind, RenameRisk::Kind::OpenWithoutStickyBit);
    EXPECT_EQ(open.folder, dir.Wide("shared"));
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
    EXPECT_FALSE(NativeFiles().WhyOthersMayRename(run));
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
    ASSERT_EQ(::chown((dir / "shared").c_str(), kNobody, kNobody), 0);
    const RenameRisk theirs = NativeFiles().WhyOthersMayRename(run);
    EXPECT_EQ(theirs.kind, RenameRisk::Kind::AnotherUsersFolder);
    EXPECT_EQ(theirs.folder, dir.Wide("shared"));
}

}  // namespace
}  // namespace vexlo
