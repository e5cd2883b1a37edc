// The window's destination in a shared folder: every link on the way is judged, not only the
// name's own, and a file another user put under the hidden name of the file set aside is
// not taken for the user's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/common/messages.h"
#include "support/native_run.h"
#include "support/unprivileged.h"

namespace vexlo {
namespace {

using test::InstallStandIn;
using test::kAnotherUser;
using test::NativeRun;
using test::TempDir;

// The user's link leads through another user's link in a shared folder with the sticky bit
// to a file of the user's: after "Replace? Yes" the run is refused, naming the other user's
// link, and the user's file stays as it was.
TEST(WindowDestination, AChainOfLinksThroughAnotherUsersLinkIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link away";
    TempDir dir;
    std::filesystem::create_directory(dir / "m");
    ASSERT_EQ(::chmod((dir / "m").c_str(), 01777), 0);
    test::WriteFile(dir / "clip.mp4", "video");
    test::WriteFile(dir / "mine.ts", "the user's earlier output");
    std::filesystem::create_symlink(dir / "mine.ts", dir / "m" / "current.ts");
    ASSERT_EQ(::lchown((dir / "m" / "current.ts").c_str(), kAnotherUser, kAnotherUser), 0);
    std::filesystem::create_symlink("m/current.ts", dir / "out.ts");
    InstallStandIn(dir, "exit 0\n");
    NativeRun run(dir.wide());
    run.window.replaceAnswer = true;
    run.Convert(dir.Wide("clip.mp4"), dir.Wide("out.ts"));
    const RunOutcome& outcome = *run.dlg.LastOutcome();
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::Refused) << test::Narrow(outcome.message);
    EXPECT_EQ(outcome.message, messages::NotUsersAlone(dir.Wide("m/current.ts")));
    EXPECT_EQ(test::ReadFile(dir / "mine.ts"), "the user's earlier output");
}

// In a shared folder with the sticky bit another user put a file under the hidden name the
// window sets a replaced destination aside as: after "Replace? Yes" the run is refused without
// calling it the user's earlier file, and both files stay as they were, with their owners.
TEST(WindowDestination, AnotherUsersFileUnderTheHiddenNameIsLeftAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    TempDir dir;
    const std::filesystem::path shared = dir / "m";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    test::WriteFile(dir / "clip.mp4", "video");
    test::WriteFile(shared / "out.ts", "the user's earlier output");
    test::WriteFile(shared / ".out.ts.vexlo-old", "theirs");
    ASSERT_EQ(::chown((shared / ".out.ts.vexlo-old").c_str(), kAnotherUser, kAnotherUser), 0);
    InstallStandIn(dir, "touch \"$(dirname \"$0\")/converter-ran\"\n");
    NativeRun run(dir.wide());
    run.window.replaceAnswer = true;
    run.Convert(dir.Wide("clip.mp4"), dir.Wide("m/out.ts"));
    ASSERT_TRUE(run.dlg.LastOutcome());
    const RunOutcome& outcome = *run.dlg.LastOutcome();
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::Refused) << test::Narrow(outcome.message);
    EXPECT_EQ(outcome.message, messages::SetAsideNameNotYours(dir.Wide("m/out.ts"),
                                                              dir.Wide("m/.out.ts.vexlo-old")));
    EXPECT_EQ(test::ReadFile(shared / "out.ts"), "the user's earlier output");
    EXPECT_EQ(test::ReadFile(shared / ".out.ts.vexlo-old"), "theirs");
    struct stat planted {};
    ASSERT_EQ(::lstat((shared / ".out.ts.vexlo-old").c_str(), &planted), 0);
    EXPECT_EQ(planted.st_uid, kAnotherUser);
    EXPECT_FALSE(std::filesystem::exists(dir / "converter-ran"));
    EXPECT_FALSE(std::filesystem::exists(shared / "log.txt"));
    EXPECT_FALSE(std::filesystem::exists(shared / "vexloCmd.bat"));
}

}  // namespace
}  // namespace vexlo
