// Nothing replaced and nothing started by surprise in the Windows dialog, under the system's
// own dialog manager: CONVERT asks before it replaces a finished file, the destination
// chooser suggests the source's name beside it, and a double click is one action.
#include <string>

#include "core/common/messages.h"
#include "frontends/win32/resource.h"
#include "win32/dialog_harness.h"

namespace vexlo {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace): the harness's helpers

// A finished file left as the destination is replaced only after a yes to the question
// the save chooser asks; a no leaves it and starts nothing.
TEST_F(Win32DialogTest, ConvertAsksBeforeReplacingAnExistingDestination) {
    WriteFile(dir / "clip.ts", "an earlier conversion");
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        ASSERT_TRUE(FillInTheRequest(h));
        {
            const QuestionAnswerer no(h, IDNO);
            SendMessageW(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
            EXPECT_EQ(no.Asked(), 1);
            EXPECT_NE(no.Text().find(messages::ReplaceQuestion(dir.Wide("clip.ts"))),
                      std::wstring::npos)
                << Narrow(no.Text());
        }
        EXPECT_FALSE(dialog.Logic().IsRunInProgress());
        EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
        EXPECT_EQ(ReadFile(dir / "clip.ts"), "an earlier conversion");

        {
            const QuestionAnswerer yes(h, IDYES);
            SendMessageW(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
            EXPECT_EQ(yes.Asked(), 1);
        }
        ASSERT_TRUE(dialog.Logic().IsRunInProgress());
        ASSERT_TRUE(Pump(
            h, [&] { return !dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
        EXPECT_EQ(dialog.Logic().LastOutcome()->kind, RunOutcome::Kind::Converted);
    });
    EXPECT_EQ(ReadFile(dir / "clip.ts"), "ts");  // the stand-in's output
}

// A destination that is the source under another name (a hard link, another case, another
// spelling of its folder) is said to be the same file before any question: a yes to
// "replace?" would have destroyed the very file about to be converted.
TEST_F(Win32DialogTest, TheSameFileIsSaidBeforeAnyQuestion) {
    WriteFile(dir / "Film.ts", "an earlier conversion, now the source");
    ASSERT_TRUE(CreateHardLinkW(dir.Wide("hard.ts").c_str(), dir.Wide("Film.ts").c_str(), nullptr));
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        for (const std::wstring& destination :
             {dir.Wide("Film.ts"), dir.Wide("hard.ts"), dir.Wide("FILM.TS"),
              dir.wide() + L"\\.\\film.ts"}) {
            SetDlgItemTextW(h, IDC_EDIT_SOURCE, dir.Wide("Film.ts").c_str());
            SetDlgItemTextW(h, IDC_EDIT_DEST, destination.c_str());
            ASSERT_TRUE(Pump(
                h, [&] { return IsWindowEnabled(GetDlgItem(h, IDOK)) != 0; }, 5000));
            {
                const QuestionAnswerer unexpected(h, QuestionAnswerer::Unexpected{});
                SendMessageW(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
            }
            EXPECT_FALSE(dialog.Logic().IsRunInProgress()) << Narrow(destination);
            ASSERT_TRUE(dialog.Logic().LastOutcome().has_value());
            EXPECT_EQ(dialog.Logic().LastOutcome()->message, messages::kSameFile)
                << Narrow(destination);
            Settle(h, 600);  // past the click guard
        }
    });
    EXPECT_EQ(ReadFile(dir / "Film.ts"), "an earlier conversion, now the source");
}

// A library beside the clip, under a name the converter loads by name, is never loaded into
// the window's converter either, though the window runs in the clip's folder (as "Open with"
// starts it).
TEST_F(Win32DialogTest, ALibraryBesideTheClipIsNotLoadedIntoTheConverter) {
    const std::filesystem::path videos = dir / "videos";
    std::filesystem::create_directory(videos);
    WriteFile(videos / "clip.mp4", "video");
    std::filesystem::copy_file(VEXLO_PLANTED_DLL, videos / "vexlo-planted.dll");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(videos);
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        SetDlgItemTextW(h, IDC_EDIT_SOURCE, (videos / "clip.mp4").wstring().c_str());
        SetDlgItemTextW(h, IDC_EDIT_DEST, L"clip.ts");
        ASSERT_TRUE(Pump(
            h, [&] { return IsWindowEnabled(GetDlgItem(h, IDOK)) != 0; }, 5000));
        SendMessageW(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
        ASSERT_TRUE(Pump(
            h, [&] { return !dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
        EXPECT_EQ(dialog.Logic().LastOutcome()->kind, RunOutcome::Kind::Converted);
    });
    std::filesystem::current_path(before);
    EXPECT_EQ(ReadFile(videos / "clip.ts"), "ts");
    EXPECT_FALSE(std::filesystem::exists(videos / "planted-ran"));
}

// The destination chooser opens where the source is, suggesting its name with ".ts".
TEST_F(Win32DialogTest, TheDestinationChooserSuggestsTheSourcesNameBesideIt) {
    Win32Dialog dialog(Native(), dir.wide(), FakeChooser());
    RunModal(dialog, [&](HWND h) {
        SetDlgItemTextW(h, IDC_EDIT_SOURCE, dir.Wide("clip.mp4").c_str());
        SetDlgItemTextW(h, IDC_EDIT_DEST, L"out1.ts");
        SendMessageW(GetDlgItem(h, IDC_BROWSE_DEST), BM_CLICK, 0, 0);  // cancelled
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_DEST), L"out1.ts");
    });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].initialDirectory, dir.wide());
    EXPECT_EQ(requests[0].initialName, L"clip.ts");
}

// A double click is one action: on CONVERT it starts a run and does not stop it; on STOP
// it stops the run and starts no new converter that would rewrite the destination.
TEST_F(Win32DialogTest, ADoubleClickOnConvertOrStopIsOneAction) {
    WriteFile(dir / "hold-on", "");  // the stand-in works on until it goes
    Win32Dialog dialog(Native(), dir.wide());
    RunModal(dialog, [&](HWND h) {
        ASSERT_TRUE(FillInTheRequest(h));
        // No message is handled between the two clicks: the second always comes while the
        // button has just changed its meaning.
        SendMessageW(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);
        ASSERT_TRUE(dialog.Logic().IsRunInProgress());
        EXPECT_FALSE(dialog.Logic().LastOutcome().has_value());
        EXPECT_EQ(dialog.GetItemText(IDOK), L"STOP");

        ASSERT_TRUE(ClickConvertUntil(
            h, [&] { return !dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
        SendMessageW(GetDlgItem(h, IDOK), BM_CLICK, 0, 0);  // the double click's second
        EXPECT_FALSE(dialog.Logic().IsRunInProgress());
        ASSERT_TRUE(dialog.Logic().LastOutcome().has_value());
        EXPECT_EQ(dialog.Logic().LastOutcome()->kind, RunOutcome::Kind::Stopped);
        EXPECT_EQ(dialog.GetItemText(IDOK), L"CONVERT");
        EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));

        // Once the button has shown its meaning a while, a click counts again.
        std::filesystem::remove(dir / "hold-on");
        std::filesystem::remove(dir / "clip.ts");  // so that no question comes
        EXPECT_TRUE(ClickConvertUntil(
            h, [&] { return dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
        ASSERT_TRUE(Pump(
            h, [&] { return !dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
    });
}

}  // namespace
}  // namespace vexlo
