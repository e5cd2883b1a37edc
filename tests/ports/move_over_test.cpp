// The ports' way of putting a finished output in its destination's place, the same on every
// platform: only while its name is the file the run made.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/native.h"
#include "support/temp_dir.h"

namespace vexlo {
namespace {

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
    std::filesystem::remove(dir / "part");
    std::filesystem::rename(dir / "ours", dir / "part");
    const MoveOutcome moved = files.MoveOver(dir.Wide("part"), made.identity, dir.Wide("out.ts"));
    EXPECT_EQ(moved.result, MoveOutcome::Result::Moved);
    EXPECT_EQ(test::ReadFile(dir / "out.ts"), "ts");
    // Nothing there: the system's reason.
    const MoveOutcome gone = files.MoveOver(dir.Wide("part"), made.identity, dir.Wide("out.ts"));
    EXPECT_EQ(gone.result, MoveOutcome::Result::Failed);
    EXPECT_FALSE(gone.reason.empty());
}

// The rename that sets a replaced destination aside and puts it back: the very file only, and
// never over a file that has the new name, which stays as it is.
TEST(RenameAside, RenamesOnlyTheFileExpectedAndNeverReplaces) {
    test::TempDir dir;
    FileSystem& files = NativeFiles();
    test::WriteFile(dir / "out.ts", "earlier");
    test::WriteFile(dir / ".out.ts.vexlo-old", "left");
    const auto earlier = files.Stat(dir.Wide("out.ts"));
    const auto left = files.Stat(dir.Wide(".out.ts.vexlo-old"));
    ASSERT_TRUE(earlier && left);
    std::wstring reason;
    const auto folder =
        files.HoldFolder(dir.wide(), std::filesystem::path::preferred_separator, reason);
    ASSERT_TRUE(folder) << test::Narrow(reason);
    EXPECT_EQ(folder->Rename(L"out.ts", earlier->identity, L".out.ts.vexlo-old").result,
              MoveOutcome::Result::AnotherFileInPlace);
    EXPECT_EQ(folder->Rename(L"out.ts", left->identity, L"kept.ts").result,
              MoveOutcome::Result::AnotherFileInPlace);
    EXPECT_EQ(test::ReadFile(dir / "out.ts"), "earlier");
    EXPECT_EQ(test::ReadFile(dir / ".out.ts.vexlo-old"), "left");
    EXPECT_FALSE(std::filesystem::exists(dir / "kept.ts"));

    EXPECT_EQ(folder->Rename(L"out.ts", earlier->identity, L"kept.ts").result,
              MoveOutcome::Result::Moved);
    EXPECT_EQ(test::ReadFile(dir / "kept.ts"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.ts"));
}

}  // namespace
}  // namespace vexlo
