// The Windows dialog's queue, under wine: several files dropped or chosen are converted one
// after another through the window with the stand-in ffmpeg.exe, where the queue stands is
// in the title, STOP and the existing destinations ask their questions, and the summary
// ends in the pane.
#include <set>

#include "core/common/messages.h"
#include "core/common/shown_text.h"
#include "core/dialog/dialog_template.h"
#include "core/dialog/file_queue.h"
#include "support/named_case.h"
#include "win32/dialog_harness.h"

namespace vexlo {
namespace {

using namespace test;  // NOLINT(google-build-using-namespace): the harness's helpers

class Win32QueueTest : public Win32DialogTest {
protected:
    Win32QueueTest() {
        for (const char* name : {"a.mp4", "broken.mp4", "b.mp4", "c.mp4"}) {
            WriteFile(dir / name, "video");
        }
    }

    std::vector<std::wstring> Files(std::initializer_list<const char*> names) {
        std::vector<std::wstring> files;
        for (const char* name : names) files.push_back(dir.Wide(name));
        return files;
    }

    // Several files dropped on the pane: queued once the input watch enables CONVERT.
    bool DropAndWait(HWND h, const std::vector<std::wstring>& files) {
        Drop(h, files, MiddleOf(h, IDC_LOG));
        return Pump(
            h, [&] { return IsWindowEnabled(GetDlgItem(h, IDOK)) != 0; }, 5000);
    }

    // CONVERT on the queue, then its run to the summary; the titles seen on the way.
    std::set<std::wstring> RunTheQueue(HWND h, Win32Dialog& dialog) {
        std::set<std::wstring> titles;
        EXPECT_TRUE(ClickConvertUntil(
            h, [&] { return dialog.Queue().IsRunning(); }, kRunWaitMs));
        EXPECT_TRUE(Pump(
            h,
            [&] {
                titles.insert(TextOf(h));
                return !dialog.Queue().IsRunning();
            },
            3 * kRunWaitMs))
            << "pane: " << Narrow(dialog.GetItemText(IDC_LOG));
        return titles;
    }

    static bool Holds(const std::wstring& text, const std::wstring& part) {
        return text.find(part) != std::wstring::npos;
    }
};

// The common controls have a task dialog (wine's always, Windows' with the manifest's
// version 6): the questions' buttons then say what they do.
bool HasTaskDialog() {
    const HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    return controls != nullptr && GetProcAddress(controls, "TaskDialogIndirect") != nullptr;
}

RunOutcome::Kind KindOf(const JobRecord& record) { return record.outcome.kind; }

// Three files dropped at once, the second of which ffmpeg cannot convert: each in turn,
// the title saying which, one request for attention at the end (the window was behind
// another), and a summary naming each file's outcome.
TEST_F(Win32QueueTest, AQueueOfThreeWithABrokenOneRunsToItsSummary) {
    Win32Dialog dialog(Native(), dir.wide());
    std::vector<HWND> asked;
    dialog.SetAttentionRequest([&](HWND window) { asked.push_back(window); });
    std::set<std::wstring> titles;
    HWND window = nullptr;
    std::wstring pane;  // read while the window is there
    RunModal(dialog, [&](HWND h) {
        window = h;
        SetDlgItemTextW(h, IDC_EDIT_DEST, L"typed.ts");
        ASSERT_TRUE(DropAndWait(h, Files({"a.mp4", "broken.mp4", "c.mp4"})));
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE),
                  messages::QueueSourceText({L"a.mp4", L"broken.mp4", L"c.mp4"}));
        // A destination file means nothing for three: each goes beside its source.
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_DEST), L"");
        EXPECT_TRUE(Holds(dialog.GetItemText(IDC_LOG), messages::QueuedFiles(3)));
        EXPECT_TRUE(dialog.Queue().IsQueued());

        OtherWindow other;
        ASSERT_NE(other.Handle(), nullptr);
        SetForegroundWindow(other.Handle());
        Settle(h);
        ASSERT_EQ(GetForegroundWindow(), other.Handle());
        titles = RunTheQueue(h, dialog);
        EXPECT_EQ(TextOf(h), DialogCaption());
        // The input watch gives the buttons back.
        EXPECT_TRUE(Pump(
            h, [&] { return IsWindowEnabled(GetDlgItem(h, IDCANCEL)) != 0; }, 5000));
        pane = dialog.GetItemText(IDC_LOG);
    });
    const std::vector<JobRecord>& records = dialog.Queue().Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(KindOf(records[0]), RunOutcome::Kind::Converted);
    EXPECT_EQ(KindOf(records[1]), RunOutcome::Kind::Failed);
    EXPECT_EQ(KindOf(records[2]), RunOutcome::Kind::Converted);
    EXPECT_TRUE(std::filesystem::exists(dir / "a.ts"));
    EXPECT_TRUE(std::filesystem::exists(dir / "c.ts"));
    EXPECT_FALSE(std::filesystem::exists(dir / "typed.ts"));

    for (const std::wstring& line :
         {messages::FilesConverted(2, 3, 0), messages::QueueFileConverted(dir.Wide("a.mp4")),
          messages::QueueFileFailed(dir.Wide("broken.mp4"), ReasonLine(records[1].outcome)),
          messages::QueueFileConverted(dir.Wide("c.mp4"))}) {
        EXPECT_TRUE(Holds(pane, line + L"\r\n") || pane.ends_with(line))
            << Narrow(line) << "\npane: " << Narrow(pane);
    }
    // The pane reads from the queue's summary down, not from the last file's outcome.
    EXPECT_EQ(pane.find(messages::FilesConverted(2, 3, 0)), 0u) << Narrow(pane);

    // Each file's turn was in the title, as "File 2 of 3: broken.mp4".
    for (const auto& [number, name] : std::vector<std::pair<std::size_t, std::wstring>>{
             {1, L"a.mp4"}, {2, L"broken.mp4"}, {3, L"c.mp4"}}) {
        const std::wstring position = messages::QueuePosition(number, 3, name);
        EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [&](const std::wstring& title) {
            return Holds(title, position);
        })) << Narrow(position);
    }
    for (const std::wstring& title : titles) {
        EXPECT_TRUE(title == DialogCaption() || title.ends_with(L" - " + DialogCaption()))
            << Narrow(title);
    }
    // Once, for the queue: not for each file.
    EXPECT_EQ(asked, std::vector<HWND>{window});
}

// STOP on the second of three: the file in hand stops, and the window asks whether the
// rest goes on or is dropped (the buttons' ids are Yes and No).
struct StopCase {
    const char* name;
    int button;
    RunOutcome::Kind last;  // what became of the third file
    JobRecord::State lastState;
};
VEXLO_PRINT_CASE_AS_NAME(StopCase)

class Win32QueueStop : public Win32QueueTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(Win32QueueStop, StopInTheMiddleAsksWhetherTheRestGoesOn) {
    // The second file's converter works on until the test lets it go.
    WriteFile(dir / "b.mp4.hold", "");
    Win32Dialog dialog(Native(), dir.wide());
    std::wstring asked;
    int questions = 0;
    std::wstring pane;
    RunModal(dialog, [&](HWND h) {
        ASSERT_TRUE(DropAndWait(h, Files({"a.mp4", "b.mp4", "c.mp4"})));
        ASSERT_TRUE(ClickConvertUntil(
            h, [&] { return dialog.Queue().IsRunning(); }, kRunWaitMs));
        const std::wstring second = messages::QueuePosition(2, 3, L"b.mp4");
        ASSERT_TRUE(Pump(
            h, [&] { return Holds(TextOf(h), second) && dialog.Logic().IsRunInProgress(); },
            kRunWaitMs))
            << "pane: " << Narrow(dialog.GetItemText(IDC_LOG));
        {
            const QuestionAnswerer answerer(h, GetParam().button);
            // STOP ignores clicks for a moment after it became STOP.
            ASSERT_TRUE(ClickConvertUntil(
                h, [&] { return answerer.Asked() > 0; }, kRunWaitMs));
            asked = answerer.Text();
            questions = answerer.Asked();
        }
        std::filesystem::remove(dir / "b.mp4.hold");
        ASSERT_TRUE(Pump(
            h, [&] { return !dialog.Queue().IsRunning(); }, 2 * kRunWaitMs));
        EXPECT_EQ(TextOf(h), DialogCaption());
        pane = dialog.GetItemText(IDC_LOG);
    });
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(Holds(asked, messages::GoOnQuestion(1))) << Narrow(asked);
    // The buttons say what they do; a message box explains its Yes and No instead.
    if (HasTaskDialog()) {
        EXPECT_TRUE(Holds(asked, messages::kGoOn) && Holds(asked, messages::kDropRest))
            << Narrow(asked);
    } else {
        EXPECT_TRUE(Holds(asked, messages::kGoOnYesNo)) << Narrow(asked);
    }
    const std::vector<JobRecord>& records = dialog.Queue().Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(KindOf(records[0]), RunOutcome::Kind::Converted);
    EXPECT_EQ(records[1].state, JobRecord::State::Done);
    EXPECT_EQ(KindOf(records[1]), RunOutcome::Kind::Stopped);
    EXPECT_EQ(records[2].state, GetParam().lastState);
    if (GetParam().lastState == JobRecord::State::Done) {
        EXPECT_EQ(KindOf(records[2]), GetParam().last);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "b.ts"));
    EXPECT_EQ(std::filesystem::exists(dir / "c.ts"),
              GetParam().lastState == JobRecord::State::Done);
    EXPECT_TRUE(Holds(pane, messages::QueueFileStopped(dir.Wide("b.mp4")))) << Narrow(pane);
    if (GetParam().lastState == JobRecord::State::NotStarted) {
        EXPECT_TRUE(Holds(pane, messages::NotStarted(dir.Wide("c.mp4")))) << Narrow(pane);
    } else {
        EXPECT_TRUE(Holds(pane, messages::QueueFileConverted(dir.Wide("c.mp4")))) << Narrow(pane);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, Win32QueueStop,
    ::testing::Values(StopCase{"GoOn", IDYES, RunOutcome::Kind::Converted, JobRecord::State::Done},
                      StopCase{"DropTheRest", IDNO, RunOutcome::Kind::Converted,
                               JobRecord::State::NotStarted}),
    [](const auto& p) { return std::string(p.param.name); });

// Destinations that exist are asked about once for the whole queue: "Replace all" (Yes)
// replaces them all, "Skip existing" (No) skips their files, Cancel converts nothing.
TEST_F(Win32QueueTest, ExistingDestinationsAreAskedAboutOnce) {
    struct Case {
        int button;
        bool runs;
        JobRecord::State first;
        const char* firstHolds;  // what a.ts holds afterwards
    };
    for (const Case& c : {Case{IDYES, true, JobRecord::State::Done, "ts"},
                          Case{IDNO, true, JobRecord::State::Skipped, "earlier"},
                          Case{IDCANCEL, false, JobRecord::State::Waiting, "earlier"}}) {
        SCOPED_TRACE(c.button);
        WriteFile(dir / "a.ts", "earlier");
        WriteFile(dir / "b.ts", "earlier");
        std::filesystem::remove(dir / "c.ts");
        Win32Dialog dialog(Native(), dir.wide());
        int asked = 0;
        std::wstring text;
        RunModal(dialog, [&](HWND h) {
            ASSERT_TRUE(DropAndWait(h, Files({"a.mp4", "b.mp4", "c.mp4"})));
            const QuestionAnswerer answerer(h, c.button);
            ASSERT_TRUE(ClickConvertUntil(
                h, [&] { return answerer.Asked() > 0; }, kRunWaitMs));
            Pump(
                h, [&] { return !dialog.Queue().IsRunning(); }, 2 * kRunWaitMs);
            asked = answerer.Asked();
            text = answerer.Text();
        });
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(Holds(text, messages::ExistingQuestion({dir.Wide("a.ts"), dir.Wide("b.ts")})))
            << Narrow(text);
        if (HasTaskDialog()) {
            EXPECT_TRUE(Holds(text, messages::kReplaceAll) && Holds(text, messages::kSkipExisting))
                << Narrow(text);
        } else {
            EXPECT_TRUE(Holds(text, messages::kExistingYesNoCancel)) << Narrow(text);
        }
        EXPECT_EQ(ReadFile(dir / "a.ts"), c.firstHolds);
        EXPECT_EQ(std::filesystem::exists(dir / "c.ts"), c.runs);
        if (c.runs) {
            ASSERT_EQ(dialog.Queue().Records().size(), 3u);
            EXPECT_EQ(dialog.Queue().Records()[0].state, c.first);
        } else {
            EXPECT_TRUE(dialog.Queue().Records().empty());
            EXPECT_FALSE(dialog.Logic().LastOutcome().has_value());
        }
    }
}

// "Replace all" answers for the destinations that were there when it was asked: one that
// appears while the queue runs is asked about as one file's is, and a no keeps it.
TEST_F(Win32QueueTest, ReplaceAllDoesNotCoverADestinationThatAppearsLater) {
    WriteFile(dir / "a.ts", "earlier");
    WriteFile(dir / "a.mp4.hold", "");  // the stand-in waits halfway while it is there
    Win32Dialog dialog(Native(), dir.wide());
    int asked = 0;
    std::wstring text;
    RunModal(dialog, [&](HWND h) {
        ASSERT_TRUE(DropAndWait(h, Files({"a.mp4", "b.mp4", "c.mp4"})));
        {
            const QuestionAnswerer replaceAll(h, IDYES);
            ASSERT_TRUE(ClickConvertUntil(
                h, [&] { return replaceAll.Asked() > 0; }, kRunWaitMs));
        }
        ASSERT_TRUE(dialog.Logic().IsRunInProgress());
        WriteFile(dir / "c.ts", "made meanwhile");
        const QuestionAnswerer no(h, IDNO);
        std::filesystem::remove(dir / "a.mp4.hold");
        Pump(
            h, [&] { return !dialog.Queue().IsRunning(); }, 3 * kRunWaitMs);
        asked = no.Asked();
        text = no.Text();
    });
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Holds(text, messages::ReplaceQuestion(dir.Wide("c.ts")))) << Narrow(text);
    EXPECT_EQ(ReadFile(dir / "a.ts"), "ts");
    EXPECT_EQ(ReadFile(dir / "c.ts"), "made meanwhile");
    ASSERT_EQ(dialog.Queue().Records().size(), 3u);
    EXPECT_EQ(dialog.Queue().Records()[2].state, JobRecord::State::Skipped);
}

// Several files chosen in the source chooser are queued, and the destination's chooser
// then picks a folder, into which every NAME.ts goes. One file chosen is as before.
TEST_F(Win32QueueTest, SeveralFilesChosenAreQueuedIntoTheFolderChosen) {
    std::filesystem::create_directory(dir / "out");
    Win32Dialog dialog(Native(), dir.wide(), FakeChooser());
    manyAnswers = {{dir.Wide("clip.mp4")}, Files({"a.mp4", "b.mp4"})};
    answers = {dir.Wide("out")};
    std::wstring pane;
    RunModal(dialog, [&](HWND h) {
        SendMessageW(GetDlgItem(h, IDC_BROWSE_SOURCE), BM_CLICK, 0, 0);
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE), dir.Wide("clip.mp4"));
        EXPECT_FALSE(dialog.Queue().IsQueued());
        SendMessageW(GetDlgItem(h, IDC_BROWSE_SOURCE), BM_CLICK, 0, 0);
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE),
                  messages::QueueSourceText({L"a.mp4", L"b.mp4"}));
        SendMessageW(GetDlgItem(h, IDC_BROWSE_DEST), BM_CLICK, 0, 0);
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_DEST), dir.Wide("out"));
        ASSERT_TRUE(Pump(
            h, [&] { return IsWindowEnabled(GetDlgItem(h, IDOK)) != 0; }, 5000));
        RunTheQueue(h, dialog);
        pane = dialog.GetItemText(IDC_LOG);
    });
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].multiple);
    EXPECT_FALSE(requests[0].save);
    EXPECT_TRUE(requests[2].folder);
    EXPECT_EQ(requests[2].title, messages::kChooseDestinationFolder);
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "a.ts"));
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "b.ts"));
    EXPECT_TRUE(Holds(pane, messages::FilesConverted(2, 2, 0))) << Narrow(pane);
}

// From the keyboard alone: Space on the source's "..." chooses several files, Space on
// CONVERT runs them to the summary.
TEST_F(Win32QueueTest, AQueueIsMadeAndRunFromTheKeyboard) {
    Win32Dialog dialog(Native(), dir.wide(), FakeChooser());
    manyAnswers = {Files({"a.mp4", "b.mp4"})};
    std::wstring pane;
    RunModal(dialog, [&](HWND h) {
        Press(h, GetDlgItem(h, IDC_BROWSE_SOURCE), VK_SPACE);
        ASSERT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE),
                  messages::QueueSourceText({L"a.mp4", L"b.mp4"}));
        ASSERT_TRUE(Pump(
            h, [&] { return IsWindowEnabled(GetDlgItem(h, IDOK)) != 0; }, 5000));
        Press(h, GetDlgItem(h, IDOK), VK_SPACE);
        EXPECT_TRUE(Pump(
            h, [&] { return dialog.Queue().IsRunning(); }, 5000));
        ASSERT_TRUE(Pump(
            h, [&] { return !dialog.Queue().IsRunning(); }, 2 * kRunWaitMs));
        pane = dialog.GetItemText(IDC_LOG);
    });
    EXPECT_TRUE(Holds(pane, messages::FilesConverted(2, 2, 0))) << Narrow(pane);
}

// From the keyboard: a file chosen in the list of queued files is taken out with Remove;
// the last one left is in the boxes alone.
TEST_F(Win32QueueTest, AFileIsTakenOutOfTheQueueBeforeConvert) {
    Win32Dialog dialog(Native(), dir.wide(), FakeChooser());
    RunModal(dialog, [&](HWND h) {
        ASSERT_TRUE(DropAndWait(h, Files({"a.mp4", "b.mp4", "c.mp4"})));
        const HWND list = GetDlgItem(h, IDC_QUEUE_FILES);
        const HWND remove = GetDlgItem(h, IDC_QUEUE_REMOVE);
        ASSERT_TRUE(Pump(
            h, [&] { return IsWindowEnabled(remove) != 0; }, 5000));
        ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 3);
        SendMessageW(list, CB_SETCURSEL, 1, 0);
        Press(h, remove, VK_SPACE);
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE),
                  messages::QueueSourceText({L"a.mp4", L"c.mp4"}));
        ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 2);
        SendMessageW(list, CB_SETCURSEL, 0, 0);
        Press(h, remove, VK_SPACE);
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE), dir.Wide("c.mp4"));
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_DEST), dir.Wide("c.ts"));
        EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 0);
        EXPECT_FALSE(IsWindowEnabled(remove));
    });
}

// Several files dropped on the destination box are a queue too; a file that is gone when
// its turn comes is said, and the others still convert.
TEST_F(Win32QueueTest, AFileGoneBeforeItsTurnIsSaidAndTheRestConverts) {
    WriteFile(dir / "a.mp4.hold", "");
    Win32Dialog dialog(Native(), dir.wide());
    std::wstring pane;
    RunModal(dialog, [&](HWND h) {
        Drop(h, Files({"a.mp4", "b.mp4"}), MiddleOf(h, IDC_EDIT_DEST));
        EXPECT_EQ(dialog.GetItemText(IDC_EDIT_SOURCE),
                  messages::QueueSourceText({L"a.mp4", L"b.mp4"}));
        ASSERT_TRUE(Pump(
            h, [&] { return IsWindowEnabled(GetDlgItem(h, IDOK)) != 0; }, 5000));
        ASSERT_TRUE(ClickConvertUntil(
            h, [&] { return dialog.Logic().IsRunInProgress(); }, kRunWaitMs));
        std::filesystem::remove(dir / "b.mp4");
        std::filesystem::remove(dir / "a.mp4.hold");
        ASSERT_TRUE(Pump(
            h, [&] { return !dialog.Queue().IsRunning(); }, 2 * kRunWaitMs));
        pane = dialog.GetItemText(IDC_LOG);
    });
    const std::vector<JobRecord>& records = dialog.Queue().Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(KindOf(records[0]), RunOutcome::Kind::Converted);
    EXPECT_EQ(KindOf(records[1]), RunOutcome::Kind::Refused);
    // The queue's end reads from its summary down, each file with what became of it.
    const std::wstring reason = ReasonLine(records[1].outcome);
    EXPECT_NE(messages::SourceGone(dir.Wide("b.mp4")).find(reason), std::wstring::npos);
    EXPECT_EQ(pane.find(messages::FilesConverted(1, 2, 0)), 0u) << Narrow(pane);
    EXPECT_TRUE(Holds(pane, reason)) << Narrow(pane);
}

// Two files whose outputs differ only in case would be one output: nothing starts, and the
// pane says why.
TEST_F(Win32QueueTest, OutputsDifferingOnlyInCaseAreRefusedBeforeAnything) {
    WriteFile(dir / "A.avi", "video");
    Win32Dialog dialog(Native(), dir.wide());
    std::wstring pane;
    RunModal(dialog, [&](HWND h) {
        ASSERT_TRUE(DropAndWait(h, Files({"a.mp4", "A.avi"})));
        // Clicked until the queue either refuses or starts: a started one is the fault.
        ASSERT_TRUE(ClickConvertUntil(
            h,
            [&] {
                return Holds(dialog.GetItemText(IDC_LOG), L"would both become") ||
                       dialog.Queue().IsRunning();
            },
            kRunWaitMs));
        ASSERT_FALSE(dialog.Queue().IsRunning()) << Narrow(dialog.GetItemText(IDC_LOG));
        pane = dialog.GetItemText(IDC_LOG);
    });
    EXPECT_FALSE(std::filesystem::exists(dir / "a.ts")) << Narrow(pane);
    EXPECT_FALSE(std::filesystem::exists(dir / "args.txt")) << Narrow(pane);
}

// The classic chooser's buffer: one full path, or the folder and then each name.
TEST(Win32Chooser, TheClassicChoosersBufferGivesEveryFile) {
    struct Case {
        std::wstring buffer;  // with its nulls, the closing pair included
        std::vector<std::wstring> files;
    };
    using std::literals::string_literals::operator""s;
    for (const Case& c :
         std::vector<Case>{{L"C:\\v\\one.mp4\0\0"s, {L"C:\\v\\one.mp4"}},
                           {L"C:\\v\0a.mp4\0b c.avi\0\0"s, {L"C:\\v\\a.mp4", L"C:\\v\\b c.avi"}},
                           {L"D:\\\0a.mp4\0b.mp4\0\0"s, {L"D:\\a.mp4", L"D:\\b.mp4"}},
                           {L"\0\0"s, {}},
                           // Cut short: no whole list, nothing taken.
                           {L"C:\\v\0a.mp4\0b.m"s, {}}}) {
        SCOPED_TRACE(Narrow(c.buffer));
        EXPECT_EQ(SplitChosenFiles(c.buffer.data(), c.buffer.size()), c.files);
    }
}

}  // namespace
}  // namespace vexlo
