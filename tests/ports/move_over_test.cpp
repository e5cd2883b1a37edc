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

}  // namespace
}  // namespace vexlo
