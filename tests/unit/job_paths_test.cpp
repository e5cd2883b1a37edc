#include "core/convert/job_paths.h"

#include <gtest/gtest.h>

#include "core/common/utf8.h"
#include "core/convert/bit_rates.h"
#include "core/convert/partial_output.h"
#include "support/named_case.h"

namespace vexlo {
namespace {

struct PathCase {
    const char* name;
    std::wstring source, destination;
    std::wstring workDir, destinationAfter;
};
VEXLO_PRINT_CASE_AS_NAME(PathCase)

// The worked examples in the Windows form: start-up directory C:\Tools.
class WindowsPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(WindowsPaths, FormsWorkDirectoryScriptLogAndDestination) {
    const auto& c = GetParam();
    const JobPaths job = FormJobPaths(c.source, c.destination, L"C:\\Tools", kWindowsStyle);
    EXPECT_EQ(job.workDirectory, c.workDir);
    EXPECT_EQ(job.destination, c.destinationAfter);
    EXPECT_EQ(job.scriptPath, c.workDir + L"\\vexloCmd.bat");
    EXPECT_EQ(job.logPath, c.workDir + L"\\log.txt");
    EXPECT_EQ(job.source, c.source);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, WindowsPaths,
    ::testing::Values(
        PathCase{"A", L"C:\\Videos\\holiday.avi", L"D:\\Export\\holiday.ts", L"D:\\Export",
                 L"D:\\Export\\holiday.ts"},
        PathCase{"B", L"C:\\Videos\\holiday.avi", L"holiday.ts", L"C:\\Videos",
                 L"C:\\Videos\\holiday.ts"},
        // Neither names a directory: the output goes into the start-up directory, not to
        // the root of the current drive.
        PathCase{"C", L"holiday.avi", L"holiday.ts", L"C:\\Tools", L"C:\\Tools\\holiday.ts"},
        PathCase{"D", L"C:\\Videos\\holiday.avi", L"D:\\holiday.ts", L"D:", L"D:\\holiday.ts"},
        PathCase{"E", L"C:\\Videos\\holiday.avi", L"D:/Export/holiday.ts", L"C:\\Videos",
                 L"C:\\Videos\\D:/Export/holiday.ts"},
        PathCase{"LeadingBackslash", L"C:\\Videos\\holiday.avi", L"\\holiday.ts", L"C:\\Videos",
                 L"C:\\Videos\\\\holiday.ts"},
        PathCase{"Relative", L"C:\\Videos\\a.avi", L"out\\holiday.ts", L"out", L"out\\holiday.ts"},
        PathCase{"BlanksKept", L" C:\\V\\a.avi ", L" x.ts ", L" C:\\V", L" C:\\V\\ x.ts "}),
    [](const auto& p) { return std::string(p.param.name); });

// The same examples with slashes, on Linux; start-up directory /tools.
class PosixPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(PosixPaths, FormsWorkDirectoryScriptLogAndDestination) {
    const auto& c = GetParam();
    const JobPaths job = FormJobPaths(c.source, c.destination, L"/tools", kPosixStyle);
    EXPECT_EQ(job.workDirectory, c.workDir);
    EXPECT_EQ(job.destination, c.destinationAfter);
    EXPECT_EQ(job.scriptPath, c.workDir + L"/vexloCmd.bat");
    EXPECT_EQ(job.logPath, c.workDir + L"/log.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Examples, PosixPaths,
    ::testing::Values(
        PathCase{"A", L"/videos/holiday.avi", L"/export/holiday.ts", L"/export",
                 L"/export/holiday.ts"},
        PathCase{"B", L"/videos/holiday.avi", L"holiday.ts", L"/videos", L"/videos/holiday.ts"},
        PathCase{"C", L"holiday.avi", L"holiday.ts", L"/tools", L"/tools/holiday.ts"},
        // Directly under the root: the root is the directory.
        PathCase{"UnderRoot", L"/videos/holiday.avi", L"/holiday.ts", L"/", L"/holiday.ts"},
        PathCase{"Backslash", L"/videos/a.avi", L"x\\y.ts", L"/videos", L"/videos/x\\y.ts"},
        PathCase{"Relative", L"a.avi", L"out/holiday.ts", L"out", L"out/holiday.ts"}),
    [](const auto& p) { return std::string(p.param.name); });

// A path splits at its last separator: the folder before it, the name after it. The other
// host's separator is part of a name.
TEST(PathParts, SplitAtTheLastSeparator) {
    struct Split {
        const wchar_t* path;
        HostStyle style;
        const wchar_t* folder;
        const wchar_t* name;
    };
    for (const Split& c : {
             Split{L"C:\\a\\b\\c.ts", kWindowsStyle, L"C:\\a\\b", L"c.ts"},
             Split{L"c.ts", kWindowsStyle, L"", L"c.ts"},
             Split{L"\\c.ts", kWindowsStyle, L"", L"c.ts"},
             Split{L"", kWindowsStyle, L"", L""},
             Split{L"C:\\a\\", kWindowsStyle, L"C:\\a", L""},
             Split{L"/c.ts", kPosixStyle, L"/", L"c.ts"},
             Split{L"a/b/", kPosixStyle, L"a/b", L""},
             Split{L"a/b\\c.ts", kPosixStyle, L"a", L"b\\c.ts"},
             Split{L"a/b\\c.ts", kWindowsStyle, L"a/b", L"c.ts"},
         }) {
        EXPECT_EQ(DirectoryPart(c.path, c.style), c.folder) << c.path;
        EXPECT_EQ(NamePart(c.path, c.style), c.name) << c.path;
    }
}

TEST(JobPaths, StartDirectoryAtADriveRootDoublesTheBackslash) {
    const JobPaths job = FormJobPaths(L"a.avi", L"b.ts", L"C:\\", kWindowsStyle);
    EXPECT_EQ(job.scriptPath, L"C:\\\\vexloCmd.bat");
    EXPECT_EQ(job.logPath, L"C:\\\\log.txt");
}

TEST(BitRate, SelectionPicksTheTableEntryAndNoSelectionPicksNone) {
    EXPECT_EQ(RateForSelection(0), 2500);
    EXPECT_EQ(RateForSelection(1), 4000);
    EXPECT_FALSE(RateForSelection(-1).has_value());
    EXPECT_FALSE(RateForSelection(2).has_value());
}

// "Open with": the destination beside the source, its extension replaced by ".ts".
TEST(TsPathBeside, ReplacesTheFileNamesExtensionOnly) {
    const struct {
        std::wstring source, beside;
        HostStyle style;
    } cases[] = {
        {L"/videos/holiday.avi", L"/videos/holiday.ts", kPosixStyle},
        {L"/videos/holiday", L"/videos/holiday.ts", kPosixStyle},
        {L"/videos.d/holiday", L"/videos.d/holiday.ts", kPosixStyle},
        {L"/videos/.hidden", L"/videos/.hidden.ts", kPosixStyle},
        {L"/videos/a.b.mkv", L"/videos/a.b.ts", kPosixStyle},
        {L"clip.mp4", L"clip.ts", kPosixStyle},
        {L"C:\\Videos.old\\clip", L"C:\\Videos.old\\clip.ts", kWindowsStyle},
        {L"C:\\Videos\\clip.MP4", L"C:\\Videos\\clip.ts", kWindowsStyle},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TsPathBeside(c.source, c.style), c.beside)
            << std::string(c.source.begin(), c.source.end());
    }
}

// The partial output: hidden beside the destination, in its very folder (a rename never
// crosses file systems), named so that no one takes it for a finished file.
TEST(PartialOutputPath, IsAHiddenNameInTheDestinationsFolder) {
    const struct {
        std::wstring destination, partial;
        HostStyle style;
    } cases[] = {
        {L"/videos/out.ts", L"/videos/.out.ts.vexlo-part", kPosixStyle},
        {L"/out.ts", L"/.out.ts.vexlo-part", kPosixStyle},
        {L"/v.d/.hidden.ts", L"/v.d/..hidden.ts.vexlo-part", kPosixStyle},
        {L"C:\\Videos\\clip.ts", L"C:\\Videos\\.clip.ts.vexlo-part", kWindowsStyle},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PartialOutputPath(c.destination, c.style), c.partial)
            << std::string(c.destination.begin(), c.destination.end());
    }
}

// The earlier file a run writing in place sets aside: hidden beside the destination too (a
// rename never crosses file systems), and never the name of any run's partial output.
TEST(SetAsidePath, IsAHiddenNameBesideTheDestinationThatNoPartialOutputHas) {
    const std::wstring longName = std::wstring(250, L'x') + L".ts";
    const struct {
        std::wstring destination, aside;
        HostStyle style;
    } cases[] = {
        {L"/videos/out.ts", L"/videos/.out.ts.vexlo-old", kPosixStyle},
        {L"C:\\Videos\\clip.ts", L"C:\\Videos\\.clip.ts.vexlo-old", kWindowsStyle},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetAsidePath(c.destination, c.style), c.aside);
        EXPECT_NE(SetAsidePath(c.destination, c.style), PartialOutputPath(c.destination, c.style));
    }
    const std::wstring aside = SetAsidePath(L"/videos/" + longName, kPosixStyle);
    EXPECT_TRUE(aside.ends_with(kSetAsideSuffix));
    EXPECT_LE(NameBytes(aside.substr(8)).size(), 255U);
    EXPECT_NE(aside, PartialOutputPath(L"/videos/" + longName, kPosixStyle));
}

// A destination whose name is near the system's limit (255 bytes on Linux, 255 UTF-16
// units on Windows) still has a partial output the system can make: a shortened name, one
// of its own for each destination, that a next run into the same destination finds again.
TEST(PartialOutputPath, OfANameNearTheLimitFitsTheLimitAndIsTheDestinationsOwn) {
    const std::wstring longName = std::wstring(245, L'x') + L".ts";
    const std::wstring otherEnd = std::wstring(244, L'x') + L"y.ts";
    const std::wstring wide = std::wstring(80, L'\u00e9') + std::wstring(80, L'\u4e2d') + L".ts";
    for (const HostStyle style : {kPosixStyle, kWindowsStyle}) {
        const std::wstring folder = style.separator == L'/' ? L"/videos/" : L"C:\\Videos\\";
        for (const std::wstring& name : {longName, otherEnd, wide}) {
            const std::wstring partial = PartialOutputPath(folder + name, style);
            ASSERT_TRUE(partial.starts_with(folder + L".")) << partial.size();
            const std::wstring partialName = partial.substr(folder.size());
            EXPECT_EQ(partialName.find(style.separator), std::wstring::npos);
            EXPECT_TRUE(partialName.ends_with(kPartialSuffix));
            EXPECT_LE(NameBytes(partialName).size(), 255U) << NameBytes(partialName);
            EXPECT_EQ(PartialOutputPath(folder + name, style), partial);
        }
        EXPECT_NE(PartialOutputPath(folder + longName, style),
                  PartialOutputPath(folder + otherEnd, style));
    }
}

// Two long names with one beginning, whose ends were chosen so that a 64-bit FNV-1a mark of
// the whole name is the same for both (such a pair takes seconds to find): the mark must be
// one that no one can make two names share, or a run into one destination would take the
// other's partial output for its own, or for another run's.
TEST(PartialOutputPath, IsNeverSharedByTwoNamesMadeToCollide) {
    const std::wstring start(225, L'a');
    const std::wstring first = start + L"\U00015a5e\U0001cffa\U00016e83\U0001b149.ts";
    const std::wstring second = start + L"\U000117d8\U000195aa\U000107fa\U000146a4.ts";
    for (const HostStyle style : {kPosixStyle, kWindowsStyle}) {
        const std::wstring folder = style.separator == L'/' ? L"/videos/" : L"C:\\Videos\\";
        EXPECT_NE(PartialOutputPath(folder + first, style),
                  PartialOutputPath(folder + second, style));
    }
}

}  // namespace
}  // namespace vexlo
