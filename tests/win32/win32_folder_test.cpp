// A folder dropped on the Windows dialog (WM_DROPFILES), chosen with "Folder...", or given
// to open queues the video files in it, under wine: the system's hidden mark and the names
// of unfinished files left out, one question about the sub-folders.
#include <filesystem>

#include "core/common/messages.h"
#include "support/named_case.h"
#include "win32/dialog_harness.h"
#include "win32/question_answerer.h"

namespace vexlo {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace): the harness's helpers

class Win32FolderTest : public Win32DialogTest {
protected:
    // spots: two videos, one hidden by its mark, unfinished and other names, and a
    // sub-folder with one video.
    Win32FolderTest() {
        std::filesystem::create_directories(dir / "spots" / "sub");
        for (const char* name : {"b.avi", "a.mp4", "marked.mp4", "notes.txt", ".c.mp4",
                                 "d.mp4.part", "~$e.mp4", "done.ts"}) {
            WriteFile(dir / "spots" / name, "video");
        }
        WriteFile(dir / "spots" / "sub" / "f.mkv", "video");
        SetFileAttributesW((dir / "spots" / "marked.mp4").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN);
    }
    std::wstring Spots() const { return (dir / "spots").wstring(); }
};

struct SubfolderCase {
    const char* name;
    int button;
    const wchar_t* source;  // the source box afterwards
};
VEXLO_PRINT_CASE_AS_NAME(SubfolderCase)

class Win32FolderAnswers : public Win32FolderTest,
                           public ::testing::WithParamInterface<SubfolderCase> {};

TEST_P(Win32FolderAnswers, AFolderDroppedIsQueuedAfterOneQuestion) {
    const SubfolderCase& c = GetParam();
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        SetDlgItemTextW(h, IDC_EDIT_SOURCE, L"typed.avi");
        const QuestionAnswerer answerer(h, c.button);
        Drop(h, {Spots()}, MiddleOf(h, IDC_LOG));
        EXPECT_EQ(answerer.Asked(), 1);
        const std::wstring asked = answerer.Text();
        EXPECT_NE(asked.find(messages::SubfoldersQuestion(2, 1)), std::wstring::npos)
            << Narrow(asked);
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE), c.source);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Win32FolderAnswers,
    ::testing::Values(SubfolderCase{"IncludeSubFolders", IDYES, L"3 files: a.mp4, b.avi, f.mkv"},
                      SubfolderCase{"OnlyThisFolder", IDNO, L"2 files: a.mp4, b.avi"},
                      SubfolderCase{"Cancel", IDCANCEL, L"typed.avi"}),
    [](const auto& named) { return std::string(named.param.name); });

TEST_F(Win32FolderTest, AFolderWithoutVideosSaysSoAndQueuesNothing) {
    std::filesystem::create_directories(dir / "empty");
    WriteFile(dir / "empty" / "readme.txt", "text");
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        const QuestionAnswerer unexpected(h, QuestionAnswerer::Unexpected{});
        Drop(h, {(dir / "empty").wstring()}, MiddleOf(h, IDC_EDIT_SOURCE));
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE), L"");
        const std::wstring pane = dialog.GetItemText(IDC_LOG);
        EXPECT_NE(pane.find(messages::NoVideosInFolder((dir / "empty").wstring()).substr(2)),
                  std::wstring::npos)
            << Narrow(pane);
    });
}

// "Folder..." opens a chooser of folders; what is chosen is taken as a dropped folder is.
TEST_F(Win32FolderTest, AFolderChosenWithFolderButtonIsQueued) {
    answers.push_back(Spots());
    Win32Dialog dialog(Native(), dir.wide(), FakeChooser());
    RunModal(dialog, [&](HWND h) {
        const QuestionAnswerer answerer(h, IDYES);
        Press(h, GetDlgItem(h, IDC_BROWSE_FOLDER), VK_SPACE);
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE), L"3 files: a.mp4, b.avi, f.mkv");
    });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].folder);
    EXPECT_EQ(requests[0].title, messages::kSourceFolderChooser);
}

// Vexlo.exe FOLDER: the folder is taken, and its videos queued as the window opens.
TEST_F(Win32FolderTest, AFolderGivenToOpenIsQueued) {
    std::filesystem::remove_all(dir / "spots" / "sub");
    const std::vector<std::wstring> opened = FilesToOpen({Spots()}, NativeFiles());
    EXPECT_EQ(opened, std::vector<std::wstring>{Spots()});
    Win32Dialog dialog(Native(), dir.wide());
    dialog.OpenOnShow(opened);
    RunModal(dialog, [&](HWND) {
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE), L"2 files: a.mp4, b.avi");
    });
}

}  // namespace
}  // namespace vexlo
