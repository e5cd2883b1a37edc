// A real folder's names and the videos taken from it: what each name is, links to folders
// never followed (neither out of the tree nor round it), a sub-folder that cannot be read.
#include "platform/folder_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/queue/folder_videos.h"
#include "platform/native.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace vexlo {
namespace {

namespace fs = std::filesystem;

class RealFolder : public ::testing::Test {
protected:
    // in/: a video, a hidden one, a link to a video outside, links to a folder outside and
    // to itself, a pipe, a sub-folder with a link back up.
    RealFolder() {
        fs::create_directories(dir / "in/sub");
        fs::create_directories(dir / "outside");
        for (const char* name : {"in/a.mp4", "in/.hidden.mp4", "in/sub/b.mp4", "outside/o.mp4"}) {
            test::WriteFile(dir / name, "video");
        }
        fs::create_symlink("../outside/o.mp4", dir / "in/linked.mp4");
        fs::create_symlink("../outside", dir / "in/out");
        fs::create_symlink(".", dir / "in/loop");
        fs::create_symlink("..", dir / "in/sub/up");
        EXPECT_EQ(::mkfifo((dir / "in/pipe.mp4").c_str(), 0600), 0);
    }
    FolderVideos Find(const std::string& folder) {
        return FindFolderVideos(dir.Wide(folder), NativeServices().listFolder, kPosixStyle);
    }
    test::TempDir dir;
};

TEST_F(RealFolder, EachNameIsSaidForWhatItIs) {
    const FolderListing listing = ListFolder(dir.Wide("in"), false, 100);
    ASSERT_EQ(listing.result, FolderListing::Result::Listed);
    struct Seen {
        std::wstring name;
        FolderEntry::Kind kind;
        bool link;
        bool operator<(const Seen& o) const { return name < o.name; }
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const FolderEntry& e : listing.entries) seen.push_back({e.name, e.kind, e.link});
    std::sort(seen.begin(), seen.end());
    using K = FolderEntry::Kind;
    const std::vector<Seen> expected = {
        {L".hidden.mp4", K::File, false}, {L"a.mp4", K::File, false},
        {L"linked.mp4", K::File, true},   {L"loop", K::Folder, true},
        {L"out", K::Folder, true},        {L"pipe.mp4", K::Other, false},
        {L"sub", K::Folder, false}};
    EXPECT_TRUE(seen == expected);
    EXPECT_FALSE(listing.cut);

    const FolderListing cut = ListFolder(dir.Wide("in"), false, 2);
    EXPECT_EQ(cut.entries.size(), 2u);
    EXPECT_TRUE(cut.cut);
    // The folder itself given through a link: only where the caller follows it.
    EXPECT_EQ(ListFolder(dir.Wide("in/out"), false, 100).result, FolderListing::Result::NotAFolder);
    EXPECT_EQ(ListFolder(dir.Wide("in/out"), true, 100).result, FolderListing::Result::Listed);
    EXPECT_EQ(ListFolder(dir.Wide("in/a.mp4"), true, 100).result,
              FolderListing::Result::NotAFolder);
    EXPECT_EQ(ListFolder(dir.Wide("gone"), true, 100).result, FolderListing::Result::Missing);
}

TEST_F(RealFolder, LinksToFoldersAreNotFollowedAndTheRestIsTaken) {
    const FolderVideos found = Find("in");
    ASSERT_EQ(found.result, FolderListing::Result::Listed);
    EXPECT_EQ(found.here, (std::vector{dir.Wide("in/a.mp4"), dir.Wide("in/linked.mp4")}));
    EXPECT_EQ(found.below, std::vector{dir.Wide("in/sub/b.mp4")});
    std::vector<std::wstring> links;
    for (const FolderTrouble& t : found.troubles) {
        EXPECT_EQ(t.kind, FolderTrouble::Kind::LinkNotFollowed);
        links.push_back(t.path);
    }
    EXPECT_EQ(links, (std::vector{dir.Wide("in/loop"), dir.Wide("in/out"), dir.Wide("in/sub/up")}));
    // A folder the user names through a link is taken where the link leads.
    EXPECT_EQ(Find("in/out").here, std::vector{dir.Wide("in/out/o.mp4")});
}

TEST_F(RealFolder, ASubFolderThatCannotBeReadIsSaidAndTheOthersTaken) {
    fs::create_directories(dir / "in/closed");
    test::WriteFile(dir / "in/closed/c.mp4", "video");
    ASSERT_EQ(::chmod((dir / "in/closed").c_str(), 0), 0);
    test::AsUnprivilegedUser(dir.path(), [&] {
        const FolderVideos found = Find("in");
        EXPECT_EQ(found.below, std::vector{dir.Wide("in/sub/b.mp4")});
        const auto closed = std::find_if(
            found.troubles.begin(), found.troubles.end(),
            [](const FolderTrouble& t) { return t.kind == FolderTrouble::Kind::NotRead; });
        ASSERT_NE(closed, found.troubles.end());
        EXPECT_EQ(closed->path, dir.Wide("in/closed"));
        EXPECT_EQ(closed->reason, L"Permission denied");
        // The folder itself unreadable: nothing, and why.
        const FolderVideos none = Find("in/closed");
        EXPECT_EQ(none.result, FolderListing::Result::Denied);
        EXPECT_TRUE(none.here.empty());
    });
    ASSERT_EQ(::chmod((dir / "in/closed").c_str(), 0700), 0);
}

}  // namespace
}  // namespace vexlo
