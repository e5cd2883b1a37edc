// What the Linux ports report as typed reasons, which the core's messages word: the folder
// through which another user could rename what a folder holds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/native.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace vexlo {
namespace {

using test::kAnotherUser;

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
    ASSERT_EQ(::chown((dir / "shared").c_str(), kAnotherUser, kAnotherUser), 0);
    const RenameRisk theirs = NativeFiles().WhyOthersMayRename(run);
    EXPECT_EQ(theirs.kind, RenameRisk::Kind::AnotherUsersFolder);
    EXPECT_EQ(theirs.folder, dir.Wide("shared"));
}

}  // namespace
}  // namespace vexlo
