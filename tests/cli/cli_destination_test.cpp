// The command line's destination under attack from a second local account: a shared folder
// whose names another user may swap, links on the way to the destination, a destination the
// user may not write, and what a replaced destination keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "cli/cli_support.h"
#include "support/named_case.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace vexlo {
namespace {

using test::kAnotherUser;

namespace fs = std::filesystem;
using test::Ran;
using test::ReadFile;
using test::RunVexlo;
using test::TempDir;
using test::WriteFile;

constexpr const char* kNobodyText = "65534";

// A stand-in converter that first runs `attack` (as the other user would, between the
// program's checks and its end; $out is the hidden file it writes, $here the start-up
// directory), then writes its output and says it converted.
void InstallAttackingConverter(const TempDir& dir, const std::string& attack) {
    WriteFile(dir / "ffmpeg",
              "#!/bin/sh\nhere=$(dirname \"$0\")\nfor a in \"$@\"; do out=$a; done\n"
              "out=${out#file:}\ntouch \"$here/converter-ran\"\n" +
                  attack + "printf ts > \"$out\"\n",
              true);
}

// `name` made a link to `target` that belongs to the other user.
std::string TheirLink(const std::string& target, const std::string& name) {
    return "rm -f \"" + name + "\"\nln -s \"" + target + "\" \"" + name + "\"\nchown -h " +
           kNobodyText + ":" + kNobodyText + " \"" + name + "\"\n";
}

// A shared team folder that the group may write, without the sticky bit: another user of
// the group may rename or replace what it holds, the destination, its hidden file or a link
// on the way, at any moment of the run. The command line converts nothing into it.
struct SwapCase {
    const char* name;
    std::string attack;
};
VEXLO_PRINT_CASE_AS_NAME(SwapCase)

class SharedFolderSwaps : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SharedFolderSwaps, AreRefusedBeforeAnythingRuns) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link away";
    TempDir dir;
    fs::create_directory(dir / "team");
    ASSERT_EQ(::chmod((dir / "team").c_str(), 0770), 0);
    WriteFile(dir / "clip.mp4", "video");
    WriteFile(dir / "mine.txt", "the user's only copy");
    InstallAttackingConverter(dir, GetParam().attack);
    const Ran ran = RunVexlo({"convert", "clip.mp4", "team/out.ts"}, dir.path());
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    EXPECT_NE(ran.err.find("The destination team/out.ts cannot be kept safe (others may write in " +
                           (dir / "team").string() + " without the sticky bit)"),
              std::string::npos)
        << ran.err;
    EXPECT_EQ(ReadFile(dir / "mine.txt"), "the user's only copy");
    EXPECT_FALSE(fs::exists(dir / "converter-ran"));
    EXPECT_TRUE(fs::is_empty(dir / "team"));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLineDestination, SharedFolderSwaps,
    ::testing::Values(
        // The empty destination the run's lock made, swapped for a link to the user's file.
        SwapCase{"DestinationSwappedForALink",
                 TheirLink("$here/mine.txt", "$(dirname \"$out\")/out.ts")},
        // The hidden file swapped for a link before ffmpeg opens it.
        SwapCase{"HiddenFileSwappedForALink", TheirLink("$here/mine.txt", "$out")}),
    ::testing::PrintToStringParamName());

// A link swapped in for the destination during the run, in a folder of the user's own (what
// only the user's own programs can do there): the finished file is put in the place of the
// very file the run started with, or nowhere; the file the link leads to is not touched.
TEST(CommandLineDestination, ALinkSwappedInDuringTheRunIsNotFollowed) {
    TempDir dir;
    fs::create_directory(dir / "out");
    WriteFile(dir / "clip.mp4", "video");
    WriteFile(dir / "mine.txt", "the user's only copy");
    InstallAttackingConverter(
        dir, "rm -f \"$here/out/out.ts\"\nln -s \"$here/mine.txt\" \"$here/out/out.ts\"\n");
    const Ran ran = RunVexlo({"convert", "clip.mp4", "out/out.ts"}, dir.path());
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    EXPECT_NE(ran.err.find("The output could not become"), std::string::npos) << ran.err;
    EXPECT_EQ(ReadFile(dir / "mine.txt"), "the user's only copy");
    EXPECT_TRUE(fs::is_symlink(dir / "out" / "out.ts"));
}

// The user's link leads through another user's link (in a shared folder with the sticky
// bit, where they may put one) to a file of the user's: every link on the way counts, and
// the other user's is refused.
TEST(CommandLineDestination, AChainOfLinksThroughAnotherUsersLinkIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link away";
    TempDir dir;
    fs::create_directory(dir / "m");
    ASSERT_EQ(::chmod((dir / "m").c_str(), 01777), 0);
    WriteFile(dir / "clip.mp4", "video");
    WriteFile(dir / "mine.ts", "the user's earlier output");
    fs::create_symlink(dir / "mine.ts", dir / "m" / "current.ts");
    ASSERT_EQ(::lchown((dir / "m" / "current.ts").c_str(), kAnotherUser, kAnotherUser), 0);
    fs::create_symlink("m/current.ts", dir / "out.ts");
    InstallAttackingConverter(dir, "");
    const Ran ran = RunVexlo({"convert", "clip.mp4", "-o", "out.ts"}, dir.path());
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    EXPECT_NE(ran.err.find("Will not use " + (dir / "m" / "current.ts").string() +
                           " : another user owns it"),
              std::string::npos)
        << ran.err;
    EXPECT_EQ(ReadFile(dir / "mine.ts"), "the user's earlier output");
    EXPECT_FALSE(fs::exists(dir / "converter-ran"));
}

// A folder the user alone (the test's other account when the test runs as root) works in.
void GiveTo(const fs::path& path, uid_t uid) {
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
    }
}

// A destination the user may not write (mode 444) is not replaced by the finished file
// taking its name: ffmpeg could not write it either. Refused before anything runs, saying why.
TEST(CommandLineDestination, AWriteProtectedDestinationIsRefused) {
    TempDir dir;
    GiveTo(dir.path(), kAnotherUser);
    WriteFile(dir / "clip.mp4", "video");
    WriteFile(dir / "out.ts", "the user's earlier output");
    ASSERT_EQ(::chmod((dir / "out.ts").c_str(), 0444), 0);
    GiveTo(dir / "out.ts", kAnotherUser);
    InstallAttackingConverter(dir, "");
    GiveTo(dir / "ffmpeg", kAnotherUser);
    const Ran ran =
        test::RunVexloAs(kAnotherUser, {"convert", "clip.mp4", "-o", "out.ts"}, dir.path());
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    EXPECT_NE(ran.err.find("Cannot write the destination ! (" + (dir / "out.ts").string() +
                           ": Permission denied)"),
              std::string::npos)
        << ran.err;
    EXPECT_EQ(ReadFile(dir / "out.ts"), "the user's earlier output");
    EXPECT_FALSE(fs::exists(dir / "converter-ran"));
}

// A destination the user may write in a folder where the user may make no file: the finished
// file cannot be made beside it. Refused in the user's words, naming the folder (not the
// hidden file, which the user never gave).
TEST(CommandLineDestination, AReadOnlyFolderIsRefusedInTheUsersWords) {
    TempDir dir;
    GiveTo(dir.path(), kAnotherUser);
    fs::create_directory(dir / "ro");
    WriteFile(dir / "clip.mp4", "video");
    WriteFile(dir / "ro" / "out.ts", "the user's earlier output");
    GiveTo(dir / "ro" / "out.ts", kAnotherUser);
    GiveTo(dir / "ro", kAnotherUser);
    ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
    InstallAttackingConverter(dir, "");
    GiveTo(dir / "ffmpeg", kAnotherUser);
    const Ran ran =
        test::RunVexloAs(kAnotherUser, {"convert", "clip.mp4", "-o", "ro/out.ts"}, dir.path());
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    EXPECT_NE(ran.err.find("Cannot write the destination into its folder ! (ro: Permission "
                           "denied)"),
              std::string::npos)
        << ran.err;
    EXPECT_EQ(ran.err.find("vexlo-part"), std::string::npos) << ran.err;
    EXPECT_EQ(ReadFile(dir / "ro" / "out.ts"), "the user's earlier output");
    EXPECT_FALSE(fs::exists(dir / "converter-ran"));
    ASSERT_EQ(::chmod((dir / "ro").c_str(), 0755), 0);
}

// An access list giving user 65534 read access, in the system's own format: a header, then
// the owner, that user, the owning group, the mask and others, each {tag, permissions, id}.
std::string AccessList() {
    const std::array<std::array<std::uint32_t, 3>, 5> entries{{{0x01, 6, 0xFFFFFFFF},
                                                               {0x02, 4, kAnotherUser},
                                                               {0x04, 0, 0xFFFFFFFF},
                                                               {0x10, 4, 0xFFFFFFFF},
                                                               {0x20, 0, 0xFFFFFFFF}}};
    std::string bytes(4, '\0');
    const std::uint32_t version = 2;
    std::memcpy(bytes.data(), &version, 4);
    for (const auto& [tag, permissions, id] : entries) {
        const std::uint16_t head[2] = {static_cast<std::uint16_t>(tag),
                                       static_cast<std::uint16_t>(permissions)};
        bytes.append(reinterpret_cast<const char*>(head), 4);
        bytes.append(reinterpret_cast<const char*>(&id), 4);
    }
    return bytes;
}

std::string Attribute(const fs::path& file, const char* name) {
    std::string value(4096, '\0');
    const ssize_t got = ::getxattr(file.c_str(), name, value.data(), value.size());
    value.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return value;
}

// A replaced destination that the user kept private stays so: the new file has the old
// one's mode, group, access list and extended attributes.
TEST(CommandLineDestination, AReplacedDestinationKeepsItsProtection) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file another group";
    TempDir dir;
    WriteFile(dir / "clip.mp4", "video");
    WriteFile(dir / "out.ts", "the user's earlier output");
    const fs::path out = dir / "out.ts";
    ASSERT_EQ(::chown(out.c_str(), static_cast<uid_t>(-1), kAnotherUser), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0600), 0);
    const std::string list = AccessList();
    ASSERT_EQ(::setxattr(out.c_str(), "system.posix_acl_access", list.data(), list.size(), 0), 0);
    ASSERT_EQ(::setxattr(out.c_str(), "user.note", "kept", 4, 0), 0);
    struct stat before {};
    ASSERT_EQ(::stat(out.c_str(), &before), 0);
    InstallAttackingConverter(dir, "");
    const Ran ran = RunVexlo({"convert", "clip.mp4", "-o", "out.ts"}, dir.path());
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_EQ(ReadFile(out), "ts");
    struct stat after {};
    ASSERT_EQ(::stat(out.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(after.st_gid, kAnotherUser);
    EXPECT_EQ(Attribute(out, "system.posix_acl_access"), list);
    EXPECT_EQ(Attribute(out, "user.note"), "kept");
}

// What the converter writes is the user's alone until it is whole (a destination kept private
// is never readable by others meanwhile); a new destination then gets the mode the user's
// umask gives new files.
TEST(CommandLineDestination, TheOutputIsPrivateWhileWrittenAndANewOneGetsTheUsualMode) {
    TempDir dir, io;
    WriteFile(dir / "clip.mp4", "video");
    InstallAttackingConverter(dir, "stat -c %a \"$out\" > \"$here/mode-while-written\"\n");
    const Ran ran =
        test::Finish(test::Start({"convert", "clip.mp4", "out.ts"}, io, dir.path(), nullptr,
                                 nullptr, false, std::nullopt, [] { ::umask(027); }),
                     io);
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_EQ(ReadFile(dir / "mode-while-written"), "600\n");
    struct stat after {};
    ASSERT_EQ(::stat((dir / "out.ts").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// Where the user cannot give the new file the old one's group (one the user is not in),
// the group and others get no access: never more than the old file gave them.
TEST(CommandLineDestination, AGroupThatCannotBeKeptLosesAccess) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second account";
    TempDir dir;
    GiveTo(dir.path(), kAnotherUser);
    WriteFile(dir / "clip.mp4", "video");
    WriteFile(dir / "out.ts", "the user's earlier output");
    ASSERT_EQ(::chown((dir / "out.ts").c_str(), kAnotherUser, 0), 0);
    ASSERT_EQ(::chmod((dir / "out.ts").c_str(), 0640), 0);
    InstallAttackingConverter(dir, "");
    GiveTo(dir / "ffmpeg", kAnotherUser);
    const Ran ran =
        test::RunVexloAs(kAnotherUser, {"convert", "clip.mp4", "-o", "out.ts"}, dir.path());
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    struct stat after {};
    ASSERT_EQ(::stat((dir / "out.ts").c_str(), &after), 0);
    EXPECT_EQ(ReadFile(dir / "out.ts"), "ts");
    EXPECT_EQ(after.st_mode & 07777, 0600u);
}

// The destination's other names (hard links) still lead to the earlier file: said, and left.
TEST(CommandLineDestination, AHardLinkOfTheDestinationKeepsTheEarlierContentAndIsSaid) {
    TempDir dir;
    WriteFile(dir / "clip.mp4", "video");
    WriteFile(dir / "out.ts", "the user's earlier output");
    fs::create_hard_link(dir / "out.ts", dir / "copy.ts");
    InstallAttackingConverter(dir, "");
    const Ran ran = RunVexlo({"convert", "clip.mp4", "-o", "out.ts"}, dir.path());
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_EQ(ReadFile(dir / "out.ts"), "ts");
    EXPECT_EQ(ReadFile(dir / "copy.ts"), "the user's earlier output");
    EXPECT_NE((ran.out + ran.err)
                  .find(" is a new file. Its other name (a hard link) still leads "
                        "to the earlier content."),
              std::string::npos)
        << ran.out << ran.err;
}

// --out-dir makes folders only where they are the user's: never through another user's
// link, nor inside another user's folder; in a shared folder with the sticky bit (as /tmp)
// it does.
struct OutDirCase {
    const char* name;
    const char* outDir;
    const char* made;  // where the folder would be made, from the test's directory
    bool refused;
};
VEXLO_PRINT_CASE_AS_NAME(OutDirCase)

class OutDirPlaces : public ::testing::TestWithParam<OutDirCase> {};

TEST_P(OutDirPlaces, AreTheUsersOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
    const OutDirCase& c = GetParam();
    TempDir dir;
    fs::create_directories(dir / "shared");
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
    fs::create_directories(dir / "theirs");
    ASSERT_EQ(::chmod((dir / "theirs").c_str(), 0777), 0);
    GiveTo(dir / "theirs", kAnotherUser);
    fs::create_directory_symlink(dir / "theirs", dir / "shared" / "link");
    GiveTo(dir / "shared" / "link", kAnotherUser);
    WriteFile(dir / "clip.mp4", "video");
    InstallAttackingConverter(dir, "");
    const Ran ran = RunVexlo({"convert", "--out-dir", c.outDir, "clip.mp4"}, dir.path());
    if (c.refused) {
        EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
        EXPECT_NE(ran.err.find("convert: will not make the directory " + std::string(c.outDir)),
                  std::string::npos)
            << ran.err;
        EXPECT_FALSE(fs::exists(dir / c.made));
        EXPECT_FALSE(fs::exists(dir / "converter-ran"));
    } else {
        EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
        EXPECT_EQ(ReadFile(dir / c.made / "clip.ts"), "ts");
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLineDestination, OutDirPlaces,
                         ::testing::Values(OutDirCase{"ThroughAnotherUsersLink",
                                                      "shared/link/new/day", "theirs/new", true},
                                           OutDirCase{"InAnotherUsersFolder", "theirs/new",
                                                      "theirs/new", true},
                                           OutDirCase{"InASharedFolderWithTheStickyBit",
                                                      "shared/new/day", "shared/new/day", false}),
                         ::testing::PrintToStringParamName());

// What a run killed outright left in the hidden file's place is removed by the next run only
// when it is the user's own: another user's file there, even one that only its owner may
// write, stays, and the run is refused.
TEST(CommandLineDestination, AnotherUsersFileInTheHiddenFilesPlaceStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
    WriteFile(dir / "clip.mp4", "video");
    const fs::path left = dir / ".out.ts.vexlo-part";
    WriteFile(left, "their file");
    ASSERT_EQ(::chmod(left.c_str(), 0644), 0);
    GiveTo(left, kAnotherUser);
    InstallAttackingConverter(dir, "");
    const Ran ran = RunVexlo({"convert", "clip.mp4", "out.ts"}, dir.path());
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    EXPECT_NE(ran.err.find("Will not use " + left.string() + " : another user owns it"),
              std::string::npos)
        << ran.err;
    EXPECT_EQ(ReadFile(left), "their file");
    EXPECT_FALSE(fs::exists(dir / "converter-ran"));
    EXPECT_FALSE(fs::exists(dir / "out.ts"));
}

}  // namespace
}  // namespace vexlo
