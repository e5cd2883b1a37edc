// The videos of a dropped or chosen folder: which names count, their order, sub-folders,
// links, folders that cannot be read and the limits, over folder trees the test describes.
#include "core/queue/folder_videos.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/convert/video_names.h"
#include "support/named_case.h"

namespace vexlo {
namespace {

// A tree: each folder's entries as "KIND:name", KIND one of f (file), d (folder), l (link to
// a folder), L (link to a file), h (file with the system's hidden mark), o (a pipe, say).
using Tree = std::map<std::wstring, std::vector<std::wstring>>;

// A fake lister handed to FindFolderVideos through std::ref, so its recorded state stays readable
// after the search. It checks denied before the tree, so a folder can have entries and still be
// refused. A folder absent from the tree is Missing. Any other folder is Listed, with its entries
// decoded from the "KIND:name" strings.
struct TreeLister {
    Tree tree;
    // Folders answered with Denied and a fixed reason, whether or not the tree describes them.
    std::set<std::wstring> denied;
    // Folders that are another one (a bind mount of it): its identity.
    std::map<std::wstring, std::wstring> sameAs;
    // Every folder asked for, in the order asked, including denied and missing ones, since the
    // push comes before any check.
    std::vector<std::wstring> listed;

    // The unnamed bool is ignored. At most limit entries are returned, and reaching the cap sets
    // cut. For example, limit 2 over three described entries gives two entries and cut true.
    FolderListing operator()(const std::wstring& folder, bool, std::size_t limit) {
        listed.push_back(folder);
        FolderListing listing;
        if (denied.count(folder)) {
            listing.result = FolderListing::Result::Denied;
            listing.reason = L"Permission denied";
            return listing;
        }
        const auto it = tree.find(folder);
        if (it == tree.end()) {
            listing.result = FolderListing::Result::Missing;
            return listing;
        }
        listing.result = FolderListing::Result::Listed;
        // The identity comes from the folder's own path, or from the path sameAs names for it.
        // With /in/mount mapped to /in, both get the same identity, which is how the finder can
        // tell the folder was already seen.
        const std::wstring& own = sameAs.count(folder) ? sameAs.at(folder) : folder;
        listing.identity = {1, std::hash<std::wstring>{}(own)};
        for (const std::wstring& described : it->second) {
            if (listing.entries.size() >= limit) {
                listing.cut = true;
                break;
            }
            FolderEntry entry;
            // Drops the kind letter and the colon, so every description needs at least those two
            // characters.
            entry.name = described.substr(2);
            switch (described[0]) {
                case L'f':
                    entry.kind = FolderEntry::Kind::File;
                    break;
                case L'd':
                    entry.kind = FolderEntry::Kind::Folder;
                    break;
                case L'l':
                    entry.kind = FolderEntry::Kind::Folder;
                    entry.link = true;
                    break;
                case L'L':
                    entry.kind = FolderEntry::Kind::File;
                    entry.link = true;
                    break;
                case L'h':
                    entry.kind = FolderEntry::Kind::File;
                    entry.hidden = true;
                    break;
                // Covers 'o' and any other letter: neither file nor folder, so never a video.
                default:
                    entry.kind = FolderEntry::Kind::Other;
            }
            listing.entries.push_back(entry);
        }
        return listing;
    }
};

// here holds the videos directly in /in and below those found in sub-folders, each in the order
// expected from the finder.
struct TreeCase {
    const char* name;
    Tree tree;
    std::vector<std::wstring> here;
    std::vector<std::wstring> below;
    // "N:path" for a sub-folder not read, "L:path" for a link to a folder not followed.
    std::vector<std::wstring> troubles;
    // The trailing fields have defaults, so most cases give only the first five.
    bool cut = false;
    FolderScanLimits limits{};
    std::set<std::wstring> denied{};
    std::map<std::wstring, std::wstring> sameAs{};
};
VEXLO_PRINT_CASE_AS_NAME(TreeCase)

class FolderTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(FolderTree, FindsTheVideos) {
    const TreeCase& c = GetParam();
    // The lister is built from the case, with an empty list of folders asked for.
    TreeLister lister{c.tree, c.denied, c.sameAs, {}};
    const FolderVideos found = FindFolderVideos(L"/in", std::ref(lister), kPosixStyle, c.limits);
    // The starting folder was read, so the result is Listed even when a sub-folder is refused or a
    // limit cuts the search short.
    EXPECT_EQ(found.result, FolderListing::Result::Listed);
    EXPECT_EQ(found.here, c.here);
    EXPECT_EQ(found.below, c.below);
    std::vector<std::wstring> troubles;
    for (const FolderTrouble& trouble : found.troubles) {
        // Flattens each trouble into the case's "N:"/"L:" form for one comparison. A sub-folder
        // not read must also carry a reason.
        troubles.push_back((trouble.kind == FolderTrouble::Kind::NotRead ? L"N:" : L"L:") +
                           trouble.path);
        if (trouble.kind == FolderTrouble::Kind::NotRead) {
            EXPECT_FALSE(trouble.reason.empty());
        }
    }
    EXPECT_EQ(troubles, c.troubles);
    EXPECT_EQ(found.cut, c.cut);
}

// In the first case, a.mp4 and K.MOV are taken, so extension matching ignores case. The dotted,
// partial, temporary, hidden-marked, pipe, .ts and bare "mp4" names are all left. In the capped
// cases, {3, 100} stops after 3.mp4 and sets cut. With {100, 5}, the names 1.mp4, s, t, a.txt and
// b.txt use up five before 2.mp4 is reached, and t is never read.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderTree,
    ::testing::Values(
        TreeCase{"HiddenPartialAndOtherNamesAreLeft",
                 {{L"/in",
                   {L"f:a.mp4", L"f:.b.mp4", L"f:.c.mp4.Xq3z9A", L"f:d.mp4.part",
                    L"f:e.mkv.crdownload", L"f:f.avi.tmp", L"f:~$g.mp4", L"f:h.mp4.!qB",
                    L"f:notes.txt", L"f:done.ts", L"f:mp4", L"h:i.mov", L"o:j.mp4", L"f:K.MOV"}}},
                 {L"/in/a.mp4", L"/in/K.MOV"},
                 {},
                 {}},
        TreeCase{"NameOrder",
                 {{L"/in",
                   {L"f:clip 10.mp4", L"f:Clip 2.mp4", L"f:b.avi", L"f:clip 1.mp4", L"f:A.mkv",
                    L"f:clip 02.mp4"}}},
                 // Equal but for case and zeros, by their characters: 'C' before 'c'.
                 {L"/in/A.mkv", L"/in/b.avi", L"/in/clip 1.mp4", L"/in/Clip 2.mp4",
                  L"/in/clip 02.mp4", L"/in/clip 10.mp4"},
                 {},
                 {}},
        TreeCase{"SubFoldersDepthFirstInNameOrder",
                 {{L"/in", {L"d:z", L"f:top.mp4", L"d:a", L"d:.cache", L"d:empty"}},
                  {L"/in/a", {L"d:deep", L"f:2.mp4", L"f:1.mp4"}},
                  {L"/in/a/deep", {L"f:x.webm"}},
                  {L"/in/z", {L"f:last.mov"}},
                  {L"/in/empty", {}},
                  {L"/in/.cache", {L"f:hidden.mp4"}}},
                 {L"/in/top.mp4"},
                 {L"/in/a/1.mp4", L"/in/a/2.mp4", L"/in/a/deep/x.webm", L"/in/z/last.mov"},
                 {}},
        TreeCase{"LinksToFoldersAreNotFollowed",
                 {{L"/in", {L"l:elsewhere", L"L:linked.mp4", L"d:sub"}},
                  {L"/in/sub", {L"l:up"}},
                  {L"/in/elsewhere", {L"f:outside.mp4"}}},
                 {L"/in/linked.mp4"},
                 {},
                 {L"L:/in/elsewhere", L"L:/in/sub/up"}},
        TreeCase{"AFolderSeenTwiceIsListedOnce",
                 {{L"/in", {L"d:mount", L"f:a.mp4"}}, {L"/in/mount", {L"d:mount", L"f:a.mp4"}}},
                 {L"/in/a.mp4"},
                 {},
                 {},
                 false,
                 {},
                 {},
                 {{L"/in/mount", L"/in"}}},
        TreeCase{"AnUnreadableSubFolderIsSaidAndTheRestTaken",
                 {{L"/in", {L"d:closed", L"d:open", L"f:a.mp4"}},
                  {L"/in/open", {L"f:b.mp4"}},
                  {L"/in/closed", {L"f:c.mp4"}}},
                 {L"/in/a.mp4"},
                 {L"/in/open/b.mp4"},
                 {L"N:/in/closed"},
                 false,
                 {},
                 {L"/in/closed"}},
        TreeCase{"TheVideosAreCapped",
                 {{L"/in", {L"f:1.mp4", L"f:2.mp4", L"d:s"}}, {L"/in/s", {L"f:3.mp4", L"f:4.mp4"}}},
                 {L"/in/1.mp4", L"/in/2.mp4"},
                 {L"/in/s/3.mp4"},
                 {},
                 true,
                 {3, 100}},
        TreeCase{"TheNamesLookedAtAreCapped",
                 {{L"/in", {L"f:1.mp4", L"d:s", L"d:t"}},
                  {L"/in/s", {L"f:a.txt", L"f:b.txt", L"f:2.mp4"}},
                  {L"/in/t", {L"f:3.mp4"}}},
                 {L"/in/1.mp4"},
                 {},
                 {},
                 true,
                 {100, 5}}),
    [](const auto& named) { return std::string(named.param.name); });

// When the starting folder itself is refused, its result and reason pass through unchanged, and no
// videos come back.
TEST(FolderTree, AFolderThatCannotBeReadGivesNothingAndSaysWhy) {
    TreeLister lister{{}, {L"/in"}, {}, {}};
    const FolderVideos found = FindFolderVideos(L"/in", std::ref(lister), kPosixStyle);
    EXPECT_EQ(found.result, FolderListing::Result::Denied);
    EXPECT_EQ(found.reason, L"Permission denied");
    EXPECT_TRUE(found.here.empty());
    EXPECT_TRUE(found.below.empty());
}

TEST(FolderTree, WindowsPathsAreJoinedWithBackslashes) {
    TreeLister lister{{{L"C:\\in", {L"d:sub", L"f:a.mp4"}},
                       {L"C:\\in\\sub", {L"f:b.mp4"}},
                       {L"D:\\", {L"f:c.mp4"}}},
                      {},
                      {},
                      {}};
    const FolderVideos found = FindFolderVideos(L"C:\\in", std::ref(lister), kWindowsStyle);
    EXPECT_EQ(found.here, std::vector<std::wstring>{L"C:\\in\\a.mp4"});
    EXPECT_EQ(found.below, std::vector<std::wstring>{L"C:\\in\\sub\\b.mp4"});
    EXPECT_EQ(FindFolderVideos(L"D:\\", std::ref(lister), kWindowsStyle).here,
              std::vector<std::wstring>{L"D:\\c.mp4"});
}

// The chooser's first filter offers the very extensions a folder's videos are taken by.
TEST(FolderTree, EveryExtensionOfTheChooserIsAVideo) {
    // Each extension the chooser offers must judge as Video, and with ".part" added as Unfinished.
    // ".ts" must judge as NotVideo, matching the chooser's filter, which leaves *.ts out.
    for (const std::wstring& extension : VideoExtensions()) {
        EXPECT_EQ(JudgeName(L"clip." + extension), NameVerdict::Video) << extension.size();
        EXPECT_EQ(JudgeName(L"clip." + extension + L".part"), NameVerdict::Unfinished);
    }
    EXPECT_EQ(JudgeName(L"clip.ts"), NameVerdict::NotVideo);
}

}  // namespace
}  // namespace vexlo
