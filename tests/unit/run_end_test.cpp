// What the window says when a run has converted: where the file went, in full, with its
// size, and the folder to open; and the texts that go into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/messages.h"
#include "core/convert/job_paths.h"
#include "support/dialog_fixture.h"

namespace vexlo {
namespace {

using test::DialogFixture;

struct SavedCase {
    const char* name;
    std::wstring source;
    std::wstring destination;
    std::wstring saved;  // the full path said and opened
};

// The program starts in /tools: a destination that names no folder goes beside the source,
// or, when the source names none either, into /tools, as the converter writes it.
TEST_F(DialogFixture, AConvertedRunSaysItsFullDestinationAndOpensItsFolder) {
    const SavedCase cases[] = {
        {"Absolute", kSource, L"/export/clip.ts", L"/export/clip.ts"},
        {"NameBesideTheSource", kSource, L"long30.ts", L"/videos/long30.ts"},
        {"NameWithRelativeSource", L"clip.mp4", L"long30.ts", L"/tools/long30.ts"},
    };
    files.Append(L"clip.mp4", "video");
    EXPECT_FALSE(window.IsEnabled(IDC_OPEN_FOLDER));
    for (const SavedCase& c : cases) {
        SCOPED_TRACE(c.name);
        window.SetItemText(IDC_EDIT_SOURCE, c.source);
        window.SetItemText(IDC_EDIT_DEST, c.destination);
        dlg.OnBnClickedConvert();
        ASSERT_TRUE(dlg.IsRunInProgress());
        EXPECT_FALSE(window.IsEnabled(IDC_OPEN_FOLDER));
        files.Append(dlg.LogPath(), "");
        files.Append(dlg.OutputPath(), std::string(12345, 't'));
        launcher.state->exit = ConverterExit{ConverterExit::Kind::Exited, 0};
        while (dlg.IsRunInProgress()) Tick();
        EXPECT_EQ(window.PaneText(), L"Conversion OK\r\nSaved as " + c.saved + L" (12.3 kB)\r\n");
        EXPECT_EQ(dlg.SavedPath(), c.saved);
        EXPECT_TRUE(window.IsEnabled(IDC_OPEN_FOLDER));
        dlg.OnBnClickedOpenFolder();
        EXPECT_EQ(window.shownInFolder.back(), c.saved);
        (void)files.Remove(dlg.OutputPath());
    }
    // A run that converts nothing leaves nothing to open.
    const std::size_t before = window.PaneText().size();
    dlg.OnBnClickedConvert();
    files.Append(dlg.LogPath(), "");
    launcher.state->exit = ConverterExit{ConverterExit::Kind::Exited, 1};
    while (dlg.IsRunInProgress()) Tick();
    EXPECT_EQ(window.PaneText().find(L"Saved as", before), std::wstring::npos);
    EXPECT_FALSE(window.IsEnabled(IDC_OPEN_FOLDER));
    const std::size_t shown = window.shownInFolder.size();
    dlg.OnBnClickedOpenFolder();
    EXPECT_EQ(window.shownInFolder.size(), shown);
}

TEST(SizeText, SaysBytesThenDecimalUnitsWithOneDecimal) {
    const std::pair<std::uintmax_t, const wchar_t*> cases[] = {
        {0, L"0 bytes"},         {1, L"1 byte"},
        {999, L"999 bytes"},     {1000, L"1.0 kB"},
        {12345, L"12.3 kB"},     {12345678, L"12.3 MB"},
        {999949, L"999.9 kB"},   {999950, L"1.0 MB"},
        {1500000000, L"1.5 GB"}, {UINTMAX_MAX, L"18446.7 PB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(messages::SizeText(bytes), text) << bytes;
    EXPECT_EQ(messages::SavedAs(L"/v/x.ts", 2), L"Saved as /v/x.ts (2 bytes)");
}

TEST(FullPathFrom, JoinsARelativePathToTheStartDirectoryOnly) {
    struct Case {
        std::wstring path;
        std::wstring start;
        bool windows;
        std::wstring full;
    };
    const Case cases[] = {
        {L"/v/x.ts", L"/tools", false, L"/v/x.ts"},
        {L"x.ts", L"/tools", false, L"/tools/x.ts"},
        {L"out/x.ts", L"/tools/", false, L"/tools/out/x.ts"},
        {L"x.ts", L"/", false, L"/x.ts"},
        {L"C:\\v\\x.ts", L"D:\\tools", true, L"C:\\v\\x.ts"},
        {L"\\\\host\\share\\x.ts", L"D:\\tools", true, L"\\\\host\\share\\x.ts"},
        {L"out\\x.ts", L"D:\\tools", true, L"D:\\tools\\out\\x.ts"},
        {L"x.ts", L"", false, L"x.ts"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FullPathFrom(c.path, c.start, c.windows ? kWindowsStyle : kPosixStyle), c.full)
            << std::string(c.path.begin(), c.path.end());
    }
}

}  // namespace
}  // namespace vexlo
