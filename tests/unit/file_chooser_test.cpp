#include <gtest/gtest.h>

#include <algorithm>

#include "support/dialog_fixture.h"

namespace vexlo {
namespace {

using test::DialogFixture;

struct ChoiceCase {
    bool source;
    std::wstring chosen;
    std::wstring boxAfter;
};

TEST_F(DialogFixture, AChosenPathReplacesItsBoxByTheExtensionRule) {
    const ChoiceCase cases[] = {
        {false, L"/v/movie", L"/v/movie.ts"},
        {false, L"/v/movie.Ts", L"/v/movie.Ts"},
        {false, L"/v/movie.TS", L"/v/movie.TS"},
        {false, L"/v/movie.mts", L"/v/movie.mts.ts"},
        {false, L"ts", L"ts.ts"},
        {true, L"/v/clip", L"/v/clip"},
        {true, L"/v/clip.mkv", L"/v/clip.mkv"},
    };
    for (const auto& c : cases) {
        window.SetItemText(IDC_EDIT_SOURCE, L"typed source");
        window.SetItemText(IDC_EDIT_DEST, L"typed dest");
        window.QueueChooserAnswer(c.chosen);
        dlg.BrowseFile(c.source);
        EXPECT_EQ(window.GetItemText(c.source ? IDC_EDIT_SOURCE : IDC_EDIT_DEST), c.boxAfter);
        EXPECT_EQ(window.GetItemText(c.source ? IDC_EDIT_DEST : IDC_EDIT_SOURCE),
                  c.source ? L"typed dest" : L"typed source");
    }
}

// A source chosen or dropped with no destination given gets NAME.ts beside it, as open-with
// does; a destination the user gave stays.
TEST_F(DialogFixture, ASourceTakenWithNoDestinationGetsItsNameBesideIt) {
    for (const bool dropped : {false, true}) {
        for (const std::wstring typed : {L"", L"/out/mine.ts"}) {
            window.SetItemText(IDC_EDIT_DEST, typed);
            if (dropped) {
                dlg.OnDropFile(IDC_EDIT_SOURCE, L"/v/clip.mp4");
            } else {
                window.QueueChooserAnswer(L"/v/clip.mp4");
                dlg.BrowseFile(true);
            }
            EXPECT_EQ(window.GetItemText(IDC_EDIT_SOURCE), L"/v/clip.mp4");
            EXPECT_EQ(window.GetItemText(IDC_EDIT_DEST), typed.empty() ? L"/v/clip.ts" : typed);
        }
    }
}

// The chooser asked about the name it returned; the name with ".ts" appended is another
// file, and replacing it is asked about too.
TEST_F(DialogFixture, AnExistingFileThatTheAppendedNameDesignatesIsAskedAbout) {
    files.Append(L"/v/keep.ts", "the user's file");
    for (const bool answer : {false, true}) {
        window.SetItemText(IDC_EDIT_DEST, L"typed dest");
        window.replaceAnswer = answer;
        window.QueueChooserAnswer(L"/v/keep");
        dlg.BrowseFile(false);
        EXPECT_EQ(window.GetItemText(IDC_EDIT_DEST), answer ? L"/v/keep.ts" : L"typed dest");
    }
    EXPECT_EQ(window.replaceQuestions, (std::vector<std::wstring>{L"/v/keep.ts", L"/v/keep.ts"}));
    // A name the chooser returned whole, or a new one, is not asked about again.
    window.QueueChooserAnswer(L"/v/keep.ts");
    dlg.BrowseFile(false);
    window.QueueChooserAnswer(L"/v/new");
    dlg.BrowseFile(false);
    EXPECT_EQ(window.replaceQuestions.size(), 2u);
    EXPECT_EQ(window.GetItemText(IDC_EDIT_DEST), L"/v/new.ts");
}

TEST_F(DialogFixture, ACancelledChooserChangesNothing) {
    window.SetItemText(IDC_EDIT_SOURCE, L"typed");
    dlg.OnBnClickedBrowseSource();
    dlg.OnBnClickedBrowseDest();
    EXPECT_EQ(window.GetItemText(IDC_EDIT_SOURCE), L"typed");
    EXPECT_EQ(window.GetItemText(IDC_EDIT_DEST), L"/export/clip.ts");
    ASSERT_EQ(window.ChooserRequests().size(), 2u);
    const ChooserRequest& open = window.ChooserRequests()[0];
    const ChooserRequest& save = window.ChooserRequests()[1];
    EXPECT_FALSE(open.save);
    EXPECT_EQ(open.title, L"Source");
    // Video files first, without the .ts files that conversions leave beside them; then
    // every file.
    ASSERT_EQ(open.filters.size(), 2u);
    EXPECT_EQ(open.filters[0].name, L"Video files");
    for (const wchar_t* video : {L"*.avi", L"*.mp4", L"*.mkv", L"*.mov", L"*.mts", L"*.webm"}) {
        EXPECT_NE(
            std::find(open.filters[0].patterns.begin(), open.filters[0].patterns.end(), video),
            open.filters[0].patterns.end());
    }
    EXPECT_EQ(std::find(open.filters[0].patterns.begin(), open.filters[0].patterns.end(), L"*.ts"),
              open.filters[0].patterns.end());
    EXPECT_EQ(open.filters[1].name, L"All files");
    EXPECT_EQ(open.filters[1].patterns, std::vector<std::wstring>{L"*.*"});
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.title, L"Destination");
    ASSERT_EQ(save.filters.size(), 1u);
    EXPECT_EQ(save.filters[0].name, L"destination");
    EXPECT_EQ(save.filters[0].patterns, std::vector<std::wstring>{L"*.ts"});
    EXPECT_TRUE(save.confirmOverwrite);
}

// The destination is usually the source's name with ".ts", beside it: the chooser
// starts there instead of wherever the toolkit last was.
TEST_F(DialogFixture, TheDestinationChooserSuggestsTheSourcesNameInItsFolder) {
    const std::pair<std::wstring, std::pair<std::wstring, std::wstring>> cases[] = {
        {L"/videos/clip.mp4", {L"/videos", L"clip.ts"}},
        {L"/videos/old.clip.avi", {L"/videos", L"old.clip.ts"}},
        {L"", {L"", L""}},
    };
    for (const auto& [source, expected] : cases) {
        window.SetItemText(IDC_EDIT_SOURCE, source);
        dlg.OnBnClickedBrowseDest();
        const ChooserRequest& save = window.ChooserRequests().back();
        EXPECT_EQ(save.initialDirectory, expected.first) << source;
        EXPECT_EQ(save.initialName, expected.second) << source;
    }
    dlg.OnBnClickedBrowseSource();
    EXPECT_EQ(window.ChooserRequests().back().initialName, L"");
}

}  // namespace
}  // namespace vexlo
