// The window's destination reached through links: every link on the way is judged, not
// only the name's own.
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

}  // namespace
}  // namespace vexlo
