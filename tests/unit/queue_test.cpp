// The windows' queue over the dialog's logic, with the fake window, memory files and a
// converter whose end each test decides.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "core/common/messages.h"
#include "core/dialog/file_queue.h"
#include "core/queue/jobs.h"
#include "support/dialog_fixture.h"
#include "support/named_case.h"

namespace vexlo {
namespace {

class QueueFixture : public test::WindowFixture {
public:
    QueueFixture() : queue(dlg.Queue()) {
        window.SetItemText(IDC_EDIT_SOURCE, L"");
        window.SetItemText(IDC_EDIT_DEST, L"");
        for (const wchar_t* source : {kA, kB, kC}) files.Append(source, "video");
    }

    static constexpr const wchar_t* kA = L"/videos/a.mp4";
    static constexpr const wchar_t* kB = L"/videos/b.mp4";
    static constexpr const wchar_t* kC = L"/videos/c.avi";

    // The window's timers, as a window forwards them: to the dialog.
    void QueueTick() {
        const auto id = timers.WaitNext();
        ASSERT_TRUE(id.has_value());
        dlg.OnTimer(*id);
    }
    void TickWhile(const std::function<bool()>& going) {
        for (int guard = 0; guard < 100000 && going(); ++guard) QueueTick();
        ASSERT_FALSE(going());
    }
    // Three files queued, CONVERT clicked once the input watch has enabled it.
    void StartQueue() {
        queue.Take({kA, kB, kC});
        TickWhile([&] { return !window.IsEnabled(IDOK); });
        ClickConvert();
    }
    // A click that the button takes: those right after it changed its meaning are not.
    void ClickConvert() {
        TickWhile([&] { return dlg.IgnoresClicks(); });
        dlg.OnBnClickedConvert();
    }
    // The file in hand ends with `code`, ffmpeg having written `said` to its log; the
    // queue then goes on to its next file or its end.
    void FileEnds(int code, const std::string& said = "") {
        ASSERT_TRUE(dlg.IsRunInProgress());
        files.Append(dlg.LogPath(), said);
        if (code == 0) {  // ffmpeg truncates what was there
            (void)files.Remove(dlg.OutputPath());
            files.Append(dlg.OutputPath(), "ts");
        }
        launcher.state->exit = ConverterExit{ConverterExit::Kind::Exited, code};
        TickWhile([&] { return dlg.IsRunInProgress(); });
        TickWhile([&] { return queue.IsRunning() && !dlg.IsRunInProgress(); });
    }
    std::vector<JobRecord::State> States() const {
        std::vector<JobRecord::State> states;
        for (const JobRecord& record : queue.Records()) states.push_back(record.state);
        return states;
    }
    // The pane's text after the queue's list of files.
    std::wstring PaneEnd(std::size_t lines) const {
        const std::wstring pane = window.PaneText();
        std::size_t at = pane.size();
        for (std::size_t i = 0; i <= lines && at != std::wstring::npos && at > 0; ++i) {
            at = pane.rfind(L"\r\n", at - 1);
        }
        return at == std::wstring::npos ? pane : pane.substr(at + 2);
    }

    FileQueue& queue;
};

using State = JobRecord::State;

TEST_F(QueueFixture, ThreeFilesConvertOneAfterAnotherToTheirSummary) {
    int attention = 0;
    std::vector<RunOutcome::Kind> ended;
    dlg.SetRunEndedCallback([&](const RunOutcome& outcome) { ended.push_back(outcome.kind); });
    StartQueue();
    EXPECT_EQ(window.GetItemText(IDC_EDIT_SOURCE), L"3 files: a.mp4, b.mp4, c.avi");
    ASSERT_TRUE(dlg.IsRunInProgress());
    EXPECT_EQ(dlg.OutputPath(), L"/videos/a.ts");
    EXPECT_EQ(window.GetItemText(IDOK), L"STOP");
    FileEnds(0, "  Duration: 00:00:04.00, start: 0\nframe=1 time=00:00:04.00 bitrate=1\n");
    EXPECT_EQ(dlg.OutputPath(), L"/videos/b.ts");
    // The pane says whose lines follow: the first file's were cleared with its success.
    EXPECT_EQ(window.PaneText(),
              L"Conversion OK\r\nSaved as /videos/a.ts (2 bytes)\r\nFile 2 of 3: b.mp4\r\n");
    FileEnds(
        1, "[mov] moov atom not found\n/videos/b.mp4: Invalid data found when processing input\n");
    EXPECT_EQ(dlg.OutputPath(), L"/videos/c.ts");
    attention = window.queueEnds;
    FileEnds(0);

    EXPECT_EQ(attention, 0);
    EXPECT_EQ(window.queueEnds, 1);
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_EQ(launcher.launched.size(), 3u);
    EXPECT_EQ(States(), (std::vector{State::Done, State::Done, State::Done}));
    EXPECT_EQ(ended, (std::vector{RunOutcome::Kind::Converted, RunOutcome::Kind::Failed,
                                  RunOutcome::Kind::Converted}));
    ASSERT_EQ(window.positions.size(), 4u);
    EXPECT_EQ(window.positions[1]->number, 2u);
    EXPECT_EQ(window.positions[1]->count, 3u);
    EXPECT_EQ(messages::QueuePosition(2, 3, window.positions[1]->name), L"File 2 of 3: b.mp4");
    EXPECT_FALSE(window.positions[3].has_value());
    // The pane reads from the queue's summary down, not from the last file's outcome.
    EXPECT_EQ(window.PaneText(),
              L"2 of 3 files converted.\r\n"
              L"Converted: /videos/a.mp4\r\n"
              L"Failed: /videos/b.mp4 (/videos/b.mp4: Invalid data found when processing input)\r\n"
              L"Converted: /videos/c.avi\r\n");
    // A screen reader hears the summary as the queue's outcome, not the last file's.
    EXPECT_EQ(window.queueSummaries,
              std::vector<std::wstring>{
                  L"2 of 3 files converted.\nNot converted: /videos/b.mp4 (/videos/b.mp4: Invalid "
                  L"data found when processing input)"});
    // The queue stays, to be converted again.
    EXPECT_TRUE(queue.IsQueued());
}

// CONVERT changes its state only when what it depends on changes: a queue waiting for its
// click, or converting, keeps the button as it is through every tick of the input watch.
TEST_F(QueueFixture, ConvertKeepsItsStateWhileNothingItDependsOnChanges) {
    queue.Take({kA, kB, kC});
    for (int tick = 0; tick < 40; ++tick) QueueTick();
    EXPECT_TRUE(window.IsEnabled(IDOK));
    EXPECT_LE(window.EnableChanges(IDOK), 1);
    const int beforeRun = window.EnableChanges(IDOK);
    ClickConvert();
    ASSERT_TRUE(dlg.IsRunInProgress());
    for (int tick = 0; tick < 40; ++tick) QueueTick();
    FileEnds(0, "  Duration: 00:00:04.00, start: 0\nframe=1 time=00:00:04.00 bitrate=1\n");
    for (int tick = 0; tick < 40; ++tick) QueueTick();
    EXPECT_EQ(window.EnableChanges(IDOK), beforeRun);
    FileEnds(0);
    FileEnds(0);
    for (int tick = 0; tick < 40; ++tick) QueueTick();
    EXPECT_TRUE(window.IsEnabled(IDOK));
    EXPECT_EQ(window.EnableChanges(IDOK), beforeRun);
}

TEST_F(QueueFixture, TheDestinationFolderTakesEveryFile) {
    queue.Take({kA, kB});
    window.QueueChooserAnswer(L"/export");
    dlg.OnBnClickedBrowseDest();
    ASSERT_EQ(window.ChooserRequests().size(), 1u);
    EXPECT_TRUE(window.ChooserRequests()[0].folder);
    EXPECT_EQ(window.ChooserRequests()[0].initialDirectory, L"/videos");
    EXPECT_EQ(window.GetItemText(IDC_EDIT_DEST), L"/export");
    TickWhile([&] { return !window.IsEnabled(IDOK); });
    ClickConvert();
    EXPECT_EQ(dlg.OutputPath(), L"/export/a.ts");
    FileEnds(0);
    EXPECT_EQ(dlg.OutputPath(), L"/export/b.ts");
}

TEST_F(QueueFixture, TwoSourcesGivingOneDestinationAreRefusedBeforeAnythingStarts) {
    files.Append(L"/music/a.avi", "video");
    queue.Take({kA, kB, L"/music/a.avi"});
    window.SetItemText(IDC_EDIT_DEST, L"/export");
    TickWhile([&] { return !window.IsEnabled(IDOK); });
    ClickConvert();
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_FALSE(dlg.IsRunInProgress());
    EXPECT_NE(window.PaneText().find(L"/videos/a.mp4 and /music/a.avi would both become "
                                     L"/export/a.ts; nothing converted.\r\n"),
              std::wstring::npos);
}

// One rule for the figures beside a queue's end, as beside one file's: a queue that made
// nothing, or was refused, leaves neither the bar nor the status line of a run before it.
TEST_F(QueueFixture, AQueueThatMadeNothingLeavesNoFigures) {
    const std::string fullRun = "  Duration: 00:00:04.00, start\nframe=1 time=00:00:04.00\n";
    const auto figuresShown = [&] {
        return window.GetItemText(IDC_STATUS) == L"00:00:04.00 / 00:00:04.00" &&
               window.ShownProgress().Steps() == kProgressSteps;
    };
    const auto noFigures = [&] {
        return window.GetItemText(IDC_STATUS).empty() && window.ShownProgress().Steps() == 0;
    };
    StartQueue();
    for (int i = 0; i < 3; ++i) FileEnds(0, fullRun);
    ASSERT_TRUE(figuresShown());

    // Every file skipped: nothing ran, nothing was made.
    window.existingAnswer = ExistingAnswer::SkipExisting;
    StartQueue();
    ASSERT_FALSE(queue.IsRunning());
    EXPECT_EQ(launcher.launched.size(), 3u);
    EXPECT_EQ(window.PaneText().find(messages::FilesConverted(0, 0, 3)), 0u);
    EXPECT_TRUE(noFigures());

    // Refused before anything starts.
    window.existingAnswer = ExistingAnswer::ReplaceAll;
    StartQueue();
    for (int i = 0; i < 3; ++i) FileEnds(0, fullRun);
    ASSERT_TRUE(figuresShown());
    files.Append(L"/music/a.avi", "video");
    queue.Take({kA, kB, L"/music/a.avi"});
    window.SetItemText(IDC_EDIT_DEST, L"/export");
    TickWhile([&] { return !window.IsEnabled(IDOK); });
    ClickConvert();
    ASSERT_FALSE(queue.IsRunning());
    EXPECT_EQ(launcher.launched.size(), 6u);
    EXPECT_TRUE(noFigures());
}

struct ExistingCase {
    const char* name;
    ExistingAnswer answer;
    std::size_t launched;
    std::vector<State> states;
    std::string bAfter;
};
VEXLO_PRINT_CASE_AS_NAME(ExistingCase)

class ExistingDestinations : public QueueFixture,
                             public ::testing::WithParamInterface<ExistingCase> {
public:
    void TestBody() override {}
};

TEST_P(ExistingDestinations, AreAskedAboutOnceForTheWholeQueue) {
    const ExistingCase& c = GetParam();
    files.Append(L"/videos/b.ts", "earlier");
    files.Append(L"/videos/c.ts", "earlier");
    window.existingAnswer = c.answer;
    StartQueue();
    ASSERT_EQ(window.existingQuestions.size(), 1u);
    EXPECT_EQ(window.existingQuestions[0],
              (std::vector<std::wstring>{L"/videos/b.ts", L"/videos/c.ts"}));
    while (dlg.IsRunInProgress()) FileEnds(0);
    EXPECT_TRUE(window.replaceQuestions.empty());
    EXPECT_EQ(launcher.launched.size(), c.launched);
    EXPECT_EQ(States(), c.states);
    EXPECT_EQ(files.Contents(L"/videos/b.ts"), c.bAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Queue, ExistingDestinations,
    ::testing::Values(ExistingCase{"ReplaceAll",
                                   ExistingAnswer::ReplaceAll,
                                   3,
                                   {State::Done, State::Done, State::Done},
                                   "ts"},
                      ExistingCase{"SkipExisting",
                                   ExistingAnswer::SkipExisting,
                                   1,
                                   {State::Done, State::Skipped, State::Skipped},
                                   "earlier"},
                      ExistingCase{"Cancel", ExistingAnswer::Cancel, 0, {}, "earlier"}),
    [](const auto& named) { return std::string(named.param.name); });

TEST_F(QueueFixture, SkippedFilesAreSaidInTheSummary) {
    files.Append(L"/videos/b.ts", "earlier");
    window.existingAnswer = ExistingAnswer::SkipExisting;
    StartQueue();
    FileEnds(0);
    FileEnds(0);
    EXPECT_EQ(PaneEnd(4),
              L"2 of 2 files converted, 1 skipped.\r\n"
              L"Converted: /videos/a.mp4\r\n"
              L"Skipped: /videos/b.mp4 (/videos/b.ts exists)\r\n"
              L"Converted: /videos/c.avi\r\n");
}

TEST_F(QueueFixture, StopAsksAndGoesOnWithTheRest) {
    window.goOnAnswer = GoOnAnswer::GoOn;
    StartQueue();
    FileEnds(0);
    ASSERT_EQ(dlg.OutputPath(), L"/videos/b.ts");
    ClickConvert();  // STOP
    EXPECT_TRUE(launcher.state->stopped);
    EXPECT_EQ(window.goOnQuestions, std::vector<std::size_t>{1});
    TickWhile([&] { return !dlg.IsRunInProgress(); });
    EXPECT_EQ(dlg.OutputPath(), L"/videos/c.ts");
    FileEnds(0);
    EXPECT_EQ(launcher.launched.size(), 3u);
    EXPECT_EQ(queue.Records()[1].outcome.kind, RunOutcome::Kind::Stopped);
    EXPECT_EQ(PaneEnd(4),
              L"2 of 3 files converted.\r\n"
              L"Converted: /videos/a.mp4\r\n"
              L"Stopped: /videos/b.mp4\r\n"
              L"Converted: /videos/c.avi\r\n");
}

TEST_F(QueueFixture, StopAsksAndDropsTheRest) {
    window.goOnAnswer = GoOnAnswer::DropRest;
    StartQueue();
    ClickConvert();  // STOP on the first file
    EXPECT_EQ(window.goOnQuestions, std::vector<std::size_t>{2});
    EXPECT_FALSE(queue.IsRunning());
    for (int i = 0; i < 20; ++i) QueueTick();
    EXPECT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(States(), (std::vector{State::Done, State::NotStarted, State::NotStarted}));
    EXPECT_EQ(window.queueEnds, 1);
    EXPECT_EQ(PaneEnd(4),
              L"0 of 3 files converted.\r\n"
              L"Stopped: /videos/a.mp4\r\n"
              L"Not started: /videos/b.mp4\r\n"
              L"Not started: /videos/c.avi\r\n");
}

// A click on STOP in the moment the button became STOP is not a stop, and asks nothing.
TEST_F(QueueFixture, AClickAsTheNextFileStartsIsIgnored) {
    StartQueue();
    FileEnds(0);
    ASSERT_TRUE(dlg.IgnoresClicks());
    dlg.OnBnClickedConvert();
    EXPECT_TRUE(dlg.IsRunInProgress());
    EXPECT_TRUE(window.goOnQuestions.empty());
}

TEST_F(QueueFixture, ASourceGoneBeforeItsTurnIsReportedAndTheRestConverts) {
    StartQueue();
    ASSERT_TRUE(files.Remove(kB));
    FileEnds(0);
    EXPECT_EQ(dlg.OutputPath(), L"/videos/c.ts");
    EXPECT_NE(window.PaneText().find(messages::SourceGone(kB)), std::wstring::npos);
    FileEnds(0);
    EXPECT_EQ(launcher.launched.size(), 2u);
    EXPECT_EQ(queue.Records()[1].outcome.kind, RunOutcome::Kind::Refused);
    EXPECT_NE(window.PaneText().find(
                  L"Refused: /videos/b.mp4 (The source is no longer there : /videos/b.mp4 !)"),
              std::wstring::npos);
}

// A file the dialog refuses (a name ffmpeg would read as a numbered sequence) is one
// file's refusal; the queue goes on.
TEST_F(QueueFixture, AFileTheDialogRefusesDoesNotEndTheQueue) {
    files.Append(L"/videos/img%d.mp4", "video");
    queue.Take({kA, L"/videos/img%d.mp4", kC});
    TickWhile([&] { return !window.IsEnabled(IDOK); });
    ClickConvert();
    FileEnds(0);
    EXPECT_EQ(dlg.OutputPath(), L"/videos/c.ts");
    FileEnds(0);
    EXPECT_EQ(launcher.launched.size(), 2u);
    EXPECT_EQ(queue.Records()[1].outcome.kind, RunOutcome::Kind::Refused);
}

// A destination that appeared after the question is asked about as one file's is; a no
// keeps it and skips the file.
TEST_F(QueueFixture, ADestinationThatAppearsLaterIsAskedAboutAlone) {
    StartQueue();
    files.Append(L"/videos/b.ts", "made meanwhile");
    window.replaceAnswer = false;
    FileEnds(0);
    EXPECT_EQ(window.replaceQuestions, std::vector<std::wstring>{L"/videos/b.ts"});
    EXPECT_EQ(dlg.OutputPath(), L"/videos/c.ts");
    FileEnds(0);
    EXPECT_EQ(States(), (std::vector{State::Done, State::Skipped, State::Done}));
    EXPECT_EQ(files.Contents(L"/videos/b.ts"), "made meanwhile");
}

// "Replace all" answers for the destinations that were there when it was asked, and for no
// other: one that appears while the queue runs is asked about as one file's is.
TEST_F(QueueFixture, ReplaceAllDoesNotCoverADestinationThatAppearsLater) {
    files.Append(L"/videos/b.ts", "earlier");
    window.existingAnswer = ExistingAnswer::ReplaceAll;
    window.replaceAnswer = false;
    StartQueue();
    files.Append(L"/videos/c.ts", "made meanwhile");
    while (dlg.IsRunInProgress()) FileEnds(0);
    EXPECT_EQ(window.existingQuestions.size(), 1u);
    EXPECT_EQ(window.replaceQuestions, std::vector<std::wstring>{L"/videos/c.ts"});
    EXPECT_EQ(files.Contents(L"/videos/b.ts"), "ts");
    EXPECT_EQ(files.Contents(L"/videos/c.ts"), "made meanwhile");
    EXPECT_EQ(States(), (std::vector{State::Done, State::Done, State::Skipped}));
}

// Each CONVERT of a queue asks afresh: one run's "Replace all" is not the next run's, in
// which a destination that appears meanwhile is asked about as one file's is.
TEST_F(QueueFixture, ASecondRunOfTheQueueKeepsNoAnswerOfTheFirst) {
    files.Append(L"/videos/b.ts", "earlier");
    window.existingAnswer = ExistingAnswer::ReplaceAll;
    StartQueue();
    while (dlg.IsRunInProgress()) FileEnds(0);
    ASSERT_EQ(files.Contents(L"/videos/b.ts"), "ts");

    for (const wchar_t* made : {L"/videos/a.ts", L"/videos/b.ts", L"/videos/c.ts"}) {
        ASSERT_TRUE(files.Remove(made));
    }
    window.replaceAnswer = false;
    ClickConvert();
    ASSERT_TRUE(dlg.IsRunInProgress());
    EXPECT_EQ(window.existingQuestions.size(), 1u);  // nothing there this time
    files.Append(L"/videos/b.ts", "made meanwhile");
    while (dlg.IsRunInProgress()) FileEnds(0);
    EXPECT_EQ(window.replaceQuestions, std::vector<std::wstring>{L"/videos/b.ts"});
    EXPECT_EQ(files.Contents(L"/videos/b.ts"), "made meanwhile");
    EXPECT_EQ(States(), (std::vector{State::Done, State::Skipped, State::Done}));
}

struct CloseCase {
    const char* name;
    CloseAnswer answer;
    bool closes;
    bool stopped;
};
VEXLO_PRINT_CASE_AS_NAME(CloseCase)

class ClosingDuringAQueue : public QueueFixture, public ::testing::WithParamInterface<CloseCase> {
public:
    void TestBody() override {}
};

// "Let it finish" lets the file in hand finish; the rest are not started.
TEST_P(ClosingDuringAQueue, AsksAsForOneFileAndStartsNoOtherFile) {
    const CloseCase& c = GetParam();
    window.closeAnswer = c.answer;
    StartQueue();
    EXPECT_EQ(dlg.OnClose(), c.closes);
    EXPECT_EQ(window.closeQuestions, 1);
    EXPECT_EQ(launcher.state->stopped, c.stopped);
    EXPECT_TRUE(window.goOnQuestions.empty());
    if (dlg.IsRunInProgress()) {
        files.Append(dlg.OutputPath(), "ts");
        launcher.state->exit = ConverterExit{ConverterExit::Kind::Exited, 0};
    }
    for (int i = 0; i < 50; ++i) QueueTick();
    EXPECT_EQ(launcher.launched.size(), c.closes ? 1u : 2u);
    EXPECT_EQ(queue.IsRunning(), !c.closes);
}

INSTANTIATE_TEST_SUITE_P(
    Queue, ClosingDuringAQueue,
    ::testing::Values(CloseCase{"Stop", CloseAnswer::StopConversion, true, true},
                      CloseCase{"LetItFinish", CloseAnswer::LetItFinish, true, false},
                      CloseCase{"KeepOpen", CloseAnswer::KeepWindowOpen, false, false}),
    [](const auto& named) { return std::string(named.param.name); });

// One file dropped, chosen or given to open goes where it goes today; several queue.
TEST_F(QueueFixture, OneFileIsTodaysPathSeveralAreAQueue) {
    dlg.OnDropFiles(IDC_EDIT_SOURCE, {kA});
    EXPECT_EQ(window.GetItemText(IDC_EDIT_SOURCE), kA);
    EXPECT_FALSE(queue.IsQueued());
    dlg.OpenWith(std::vector<std::wstring>{kB});
    EXPECT_EQ(window.GetItemText(IDC_EDIT_SOURCE), kB);
    EXPECT_EQ(window.GetItemText(IDC_EDIT_DEST), L"/videos/b.ts");

    window.filesChooserAnswers.push_back({kC});
    dlg.OnBnClickedBrowseSource();
    EXPECT_TRUE(window.ChooserRequests().back().multiple);
    EXPECT_EQ(window.GetItemText(IDC_EDIT_SOURCE), kC);
    EXPECT_FALSE(queue.IsQueued());
    // One file converts as CONVERT always did: the boxes' texts, no queue.
    TickWhile([&] { return !window.IsEnabled(IDOK); });
    ClickConvert();
    EXPECT_EQ(dlg.OutputPath(), L"/videos/b.ts");
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_TRUE(window.positions.empty());
    ClickConvert();  // STOP
    EXPECT_TRUE(window.goOnQuestions.empty());

    window.filesChooserAnswers.push_back({kA, kC});
    dlg.OnBnClickedBrowseSource();
    EXPECT_TRUE(queue.IsQueued());
    EXPECT_EQ(window.GetItemText(IDC_EDIT_DEST), L"");
    dlg.OnDropFiles(IDC_EDIT_DEST, {kA, kB});
    EXPECT_EQ(window.GetItemText(IDC_EDIT_SOURCE), L"2 files: a.mp4, b.mp4");
    // Typing into the source box ends the queue.
    window.SetItemText(IDC_EDIT_SOURCE, kA);
    EXPECT_FALSE(queue.IsQueued());
}

// Before CONVERT a file is taken out of the queue with the list and Remove; the one file
// left is in the boxes as a file chosen alone is, its NAME.ts beside it or in the folder.
TEST_F(QueueFixture, AFileIsTakenOutOfTheQueueBeforeConvert) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"", L"/videos/c.ts"},
        {L"/out", L"/out/c.ts"},
    };
    for (const auto& [folder, last] : cases) {
        SCOPED_TRACE(testing::Message() << "folder " << std::string(folder.begin(), folder.end()));
        queue.Take({kA, kB, kC});
        window.SetItemText(IDC_EDIT_DEST, folder);
        TickWhile([&] { return !window.IsEnabled(IDC_QUEUE_REMOVE); });
        EXPECT_EQ(window.ListItems(IDC_QUEUE_FILES), (std::vector<std::wstring>{kA, kB, kC}));
        EXPECT_TRUE(window.IsEnabled(IDC_QUEUE_FILES));
        window.SetCurSel(IDC_QUEUE_FILES, 1);
        dlg.OnBnClickedRemoveQueued();
        EXPECT_EQ(window.GetItemText(IDC_EDIT_SOURCE), L"2 files: a.mp4, c.avi");
        EXPECT_EQ(window.ListItems(IDC_QUEUE_FILES), (std::vector<std::wstring>{kA, kC}));
        EXPECT_EQ(window.GetCurSel(IDC_QUEUE_FILES), 1);
        EXPECT_TRUE(queue.IsQueued());
        window.SetCurSel(IDC_QUEUE_FILES, 0);
        dlg.OnBnClickedRemoveQueued();
        EXPECT_FALSE(queue.IsQueued());
        EXPECT_EQ(window.GetItemText(IDC_EDIT_SOURCE), kC);
        EXPECT_EQ(window.GetItemText(IDC_EDIT_DEST), last);
        EXPECT_TRUE(window.ListItems(IDC_QUEUE_FILES).empty());
        EXPECT_FALSE(window.IsEnabled(IDC_QUEUE_REMOVE));
        EXPECT_FALSE(window.IsEnabled(IDC_QUEUE_FILES));
    }
    // Once the queue runs, its files stay.
    StartQueue();
    ASSERT_TRUE(queue.IsRunning());
    TickWhile([&] { return window.IsEnabled(IDC_QUEUE_REMOVE); });
    window.SetCurSel(IDC_QUEUE_FILES, 2);
    dlg.OnBnClickedRemoveQueued();
    EXPECT_EQ(queue.Records().size(), 3u);
    EXPECT_EQ(window.ListItems(IDC_QUEUE_FILES).size(), 3u);
}

TEST(BatchModel, JobsGoBesideTheirSourcesOrIntoTheFolder) {
    const std::vector<std::wstring> sources{L"/v/a.mp4", L"/w/b", L"c.x.avi", L"/v/.hidden"};
    const auto beside = JobsFor(sources, L"", kPosixStyle);
    const auto into = JobsFor(sources, L"/out", kPosixStyle);
    const std::vector<std::wstring> besideWanted{L"/v/a.ts", L"/w/b.ts", L"c.x.ts",
                                                 L"/v/.hidden.ts"};
    const std::vector<std::wstring> intoWanted{L"/out/a.ts", L"/out/b.ts", L"/out/c.x.ts",
                                               L"/out/.hidden.ts"};
    for (std::size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(beside[i].source, sources[i]);
        EXPECT_EQ(beside[i].destination, besideWanted[i]);
        EXPECT_EQ(into[i].destination, intoWanted[i]);
    }
    EXPECT_EQ(JobsFor({L"C:\\v\\a.mp4"}, L"D:\\out", kWindowsStyle)[0].destination,
              L"D:\\out\\a.ts");
    test::MemoryFiles files;
    EXPECT_FALSE(FindSameDestination(files, beside, kPosixStyle).has_value());
    const auto same = FindSameDestination(
        files, JobsFor({L"/v/a.mp4", L"/w/b", L"/w/a.avi"}, L"/out", kPosixStyle), kPosixStyle);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(SameDestinationText(*same),
              L"/v/a.mp4 and /w/a.avi would both become /out/a.ts; nothing converted.");
}

// A destination that is another source of the batch would be written over while, or
// before, that source is converted: the user's file is lost. Refused before anything runs,
// in whichever order the two come.
TEST(BatchModel, ADestinationThatIsAnotherSourceIsFound) {
    test::MemoryFiles files;
    files.folders = {{L"/v", {1, 10}}, {L"/out", {1, 11}}};
    files.Append(L"/v/a.mp4", "a video");
    files.Append(L"/out/a.ts", "an earlier conversion, now a source");
    for (const std::vector<std::wstring>& sources :
         {std::vector<std::wstring>{L"/v/a.mp4", L"/out/a.ts"},
          std::vector<std::wstring>{L"/out/a.ts", L"/v/a.mp4"}}) {
        const auto same =
            FindSameDestination(files, JobsFor(sources, L"/out", kPosixStyle), kPosixStyle);
        ASSERT_TRUE(same.has_value());
        EXPECT_EQ(SameDestinationText(*same),
                  L"/v/a.mp4 would become /out/a.ts, which is the source /out/a.ts; nothing "
                  L"converted.");
    }
    // A source converted into its own name is refused by its own check, not the batch's.
    EXPECT_FALSE(
        FindSameDestination(files, JobsFor({L"/out/a.ts"}, L"/out", kPosixStyle), kPosixStyle)
            .has_value());
}

// Two sources whose destinations are one file under two spellings: a folder reached
// through a link or "..", a name in another case where the file system ignores case.
struct SpellingCase {
    const char* name;
    HostStyle style;
    bool ignoresCase;
    std::map<std::wstring, FileIdentity> folders;  // what the file system finds, by name
    std::vector<std::wstring> sources;
    std::wstring folder;  // the destination folder, or empty for beside the sources
    bool same;
};
VEXLO_PRINT_CASE_AS_NAME(SpellingCase)

class DestinationSpellings : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(DestinationSpellings, OneDestinationIsFoundWhateverItsSpelling) {
    const SpellingCase& c = GetParam();
    test::MemoryFiles files;
    files.ignoresCase = c.ignoresCase;
    files.folders = c.folders;
    const auto same = FindSameDestination(files, JobsFor(c.sources, c.folder, c.style), c.style);
    EXPECT_EQ(same.has_value(), c.same);
    if (same) {
        EXPECT_EQ(same->first.source, c.sources[0]);
        EXPECT_EQ(same->second.source, c.sources[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BatchModel, DestinationSpellings,
    ::testing::Values(
        SpellingCase{"FolderThroughALink",
                     kPosixStyle,
                     false,
                     {{L"/v", {1, 10}}, {L"/link-to-v", {1, 10}}},
                     {L"/v/a.mp4", L"/link-to-v/a.avi"},
                     L"",
                     true},
        SpellingCase{"FolderThroughDotDot",
                     kPosixStyle,
                     false,
                     {{L"/v", {1, 10}}, {L"/w/../v", {1, 10}}},
                     {L"/v/a.mp4", L"/w/../v/a.avi"},
                     L"",
                     true},
        SpellingCase{"OneNameInTwoFolders",
                     kPosixStyle,
                     false,
                     {{L"/v", {1, 10}}, {L"/w", {1, 11}}},
                     {L"/v/a.mp4", L"/w/a.avi"},
                     L"",
                     false},
        SpellingCase{"OneFolderNumberOnTwoDevices",
                     kPosixStyle,
                     false,
                     {{L"/v", {1, 10}}, {L"/w", {2, 10}}},
                     {L"/v/a.mp4", L"/w/a.avi"},
                     L"",
                     false},
        SpellingCase{"CaseWhereNamesDifferByCase",
                     kPosixStyle,
                     false,
                     {{L"/v", {1, 10}}},
                     {L"/v/A.mp4", L"/v/a.avi"},
                     L"",
                     false},
        SpellingCase{"CaseWhereCaseIsIgnored",
                     kWindowsStyle,
                     true,
                     {{L"C:\\v", {7, 10}}},
                     {L"C:\\v\\A.mp4", L"C:\\v\\a.avi"},
                     L"",
                     true},
        SpellingCase{"FolderInAnotherCaseWhereCaseIsIgnored",
                     kWindowsStyle,
                     true,
                     {{L"C:\\Videos", {7, 10}}, {L"c:\\videos", {7, 10}}},
                     {L"C:\\Videos\\a.mp4", L"c:\\videos\\a.avi"},
                     L"",
                     true},
        SpellingCase{"FolderNotYetMadeWhereCaseIsIgnored",
                     kWindowsStyle,
                     true,
                     {},
                     {L"C:\\v\\A.mp4", L"C:\\w\\a.avi"},
                     L"D:\\New",
                     true},
        SpellingCase{
            "FolderNotYetMade", kPosixStyle, false, {}, {L"/v/a.mp4", L"/w/a.avi"}, L"/new", true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(BatchModel, TheSummaryCountsAndNamesWhatWasNotConverted) {
    RunOutcome failed = RunOutcome::Failed({ConverterExit::Kind::Exited, 1});
    const std::vector<JobRecord> records{
        {{L"/v/a", L"/v/a.ts"}, State::Done, RunOutcome::Converted()},
        {{L"/v/b", L"/v/b.ts"}, State::Done, failed},
        {{L"/v/c", L"/v/c.ts"}, State::Skipped, {}},
        {{L"/v/d", L"/v/d.ts"}, State::NotStarted, {}},
    };
    const Tally tally = TallyOf(records);
    EXPECT_EQ(tally.total, 3u);
    EXPECT_EQ(tally.skipped, 1u);
    EXPECT_EQ(SummaryLines(tally, [](const RunOutcome& o) { return ReasonLine(o); }),
              (std::vector<std::wstring>{L"1 of 3 files converted, 1 skipped.",
                                         L"Not converted: /v/b (ffmpeg ended with status 1 !)",
                                         L"Not started: /v/d"}));
    EXPECT_TRUE(SummaryLines(TallyOf({records[0]}), ReasonLine).empty());
    // A refusal says why in its own message.
    EXPECT_EQ(ReasonLine(RunOutcome::Refused(messages::kSameFile)),
              L"Source and destination are the same file !");
}

// What a screen reader hears as a run ends: the outcome, then why (ReasonLine); in a queue
// with the file's name first.
TEST(BatchModel, TheSpokenOutcomeSaysWhy) {
    RunOutcome full = RunOutcome::Failed({ConverterExit::Kind::Exited, 1});
    full.converterTail = L"Error writing trailer of file:/v/out.ts: No space left on device\n";
    full.converterNames = {L"/v/in.mp4", L"/v/out.ts"};
    RunOutcome killed = RunOutcome::Failed({ConverterExit::Kind::Signalled, 9});
    killed.converterTail = L"frame=90 fps=26 q=12.0 size=512kB time=00:00:03.00\n";
    EXPECT_EQ(SpokenRunOutcome(full, L""),
              L"Error during conversion\nffmpeg ended with status 1 !\nError writing trailer of "
              L"/v/out.ts: No space left on device");
    EXPECT_EQ(SpokenRunOutcome(killed, L"b.mp4"),
              L"b.mp4: Error during conversion\nffmpeg was stopped by signal 9 !");
    EXPECT_EQ(SpokenRunOutcome(RunOutcome::Converted(), L""), L"Conversion OK");
    // Where a converted file went is heard with its outcome; a failure has no such line.
    EXPECT_EQ(SpokenRunOutcome(RunOutcome::Converted(), L"b.mp4", L"Saved as /v/b.ts (1 MB)"),
              L"b.mp4: Conversion OK\nSaved as /v/b.ts (1 MB)");
    EXPECT_EQ(SpokenRunOutcome(killed, L"", L"Saved as /v/b.ts (1 MB)"),
              L"Error during conversion\nffmpeg was stopped by signal 9 !");
}

}  // namespace
}  // namespace vexlo
