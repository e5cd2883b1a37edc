// The Qt window's queue: several files converted one after another, with real clips and
// with stand-in converters, its questions answered as a user would.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/common/messages.h"
#include "core/dialog/window_title.h"
#include "qt/qt_fixture.h"
#include "support/native_run.h"

namespace vexlo {
namespace {

using test::QtDialog;

// Answers the next question box by the button of that text, from the box's own event loop;
// keeps what the box said.
class Answer {
public:
    // Polls every 20 ms for the active modal message box. The timer still fires while that box's
    // exec loop blocks the test, so an Answer must exist before the action that opens the box. A
    // box without a button of exactly this text is left alone, and polling goes on.
    explicit Answer(QString button) : button_(std::move(button)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == button_) {
                    asked = box->text();
                    // Stopping before the click means an Answer answers at most one box, even if
                    // the click leads straight to another question.
                    timer_.stop();
                    b->click();
                    return;
                }
            }
        });
        timer_.start(20);
    }
    // Empty until a box was answered; the tests read an empty value as "never asked".
    QString asked;

private:
    QString button_;
    // Owned here, so the polling ends when the Answer goes out of scope.
    QTimer timer_;
};

class QtQueue : public QtDialog {
protected:
    // Files named `names` in the start-up directory, queued as a multi-selection opens them.
    void Queue(const std::vector<std::string>& names) {
        // Several paths at once, so a queue forms instead of a single source.
        std::vector<std::wstring> paths;
        for (const std::string& name : names) paths.push_back(dir.Wide(name));
        dialog.Logic().OpenWith(paths);
        ASSERT_TRUE(dialog.Queue().IsQueued());
        // The input watch enables CONVERT shortly after opening, not in the same call.
        ASSERT_TRUE(WaitFor([&] { return C(IDOK)->isEnabled(); }, 1000));
    }
    // Three sources for a stand-in converter that runs until it is stopped.
    void QueueThreeForStandIn() {
        test::InstallStandIn(dir, "sleep 60\n");
        for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) test::WriteFile(dir / name, "video");
        Queue({"a.mp4", "b.mp4", "c.mp4"});
        QTest::mouseClick(C(IDOK), Qt::LeftButton);
        // Checked right after the click: the first file's run has already started when the click
        // returns.
        ASSERT_TRUE(dialog.Logic().IsRunInProgress());
    }
    // The expected window title while file `number` of a three-file queue is converted, e.g.
    // Title(2, "b.mp4") for QueuePosition{2, 3, L"b.mp4"}.
    QString Title(std::size_t number, const char* name) const {
        TitleState state;
        state.position = QueuePosition{number, 3, test::Widen(name)};
        return QString::fromStdWString(TitleFor(state).text);
    }
    // The output path of the file currently in hand, e.g. a.ts while a.mp4 converts.
    std::wstring Destination() { return dialog.Logic().OutputPath(); }
};

// Runs ffprobe through the shell and returns lines such as "codec_name=h264" and
// "format_name=mpegts"; the result is empty if the pipe cannot be opened.
std::string Probe(const std::filesystem::path& file) {
    const std::string probe =
        "ffprobe -v error -show_entries stream=codec_name:format=format_name "
        "-of default=noprint_wrappers=1 '" +
        file.string() + "'";
    std::string out;
    FILE* pipe = ::popen(probe.c_str(), "r");
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pipe) ::pclose(pipe);
    return out;
}

// From the keyboard: the list of queued files, the file chosen in it, Remove; the last
// file left is in the boxes alone.
TEST_F(QtQueue, AFileIsTakenOutOfTheQueueFromTheKeyboard) {
    Queue({"a.mp4", "b.mp4", "c.mp4"});
    auto* list = static_cast<QComboBox*>(C(IDC_QUEUE_FILES));
    ASSERT_TRUE(
        WaitFor([&] { return list->isEnabled() && C(IDC_QUEUE_REMOVE)->isEnabled(); }, 1000));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(1), QString::fromStdWString(dir.Wide("b.mp4")));
    EXPECT_EQ(C(IDC_QUEUE_REMOVE)->accessibleName(),
              QStringLiteral("Take the chosen file out of the queue"));
    list->setFocus();
    // Down moves from a.mp4 to b.mp4, index 1; Tab then reaches Remove.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex(), 1);
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), C(IDC_QUEUE_REMOVE));
    QTest::keyClick(C(IDC_QUEUE_REMOVE), Qt::Key_Space);
    // With b.mp4 removed, the source box summarises the two files left.
    EXPECT_EQ(Edit(IDC_EDIT_SOURCE)->text(), QStringLiteral("2 files: a.mp4, c.mp4"));
    ASSERT_EQ(list->count(), 2);
    list->setCurrentIndex(0);
    QTest::keyClick(C(IDC_QUEUE_REMOVE), Qt::Key_Space);
    // With a.mp4 removed too, the queue is gone: c.mp4 is the plain source and its NAME.ts the
    // destination.
    EXPECT_EQ(Edit(IDC_EDIT_SOURCE)->text(), QString::fromStdWString(dir.Wide("c.mp4")));
    EXPECT_EQ(Edit(IDC_EDIT_DEST)->text(), QString::fromStdWString(dir.Wide("c.ts")));
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(C(IDC_QUEUE_REMOVE)->isEnabled());
}

TEST_F(QtQueue, ThreeRealClipsOneBrokenConvertToTheirSummary) {
    for (const char* name : {"a.mp4", "c.mp4"}) {
        // Two-second real clips made from a test picture and a sine tone, so the converter has
        // valid input.
        const std::string make =
            "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=2 "
            "-f lavfi -i sine=duration=2 -c:v mpeg4 -c:a aac '" +
            (dir / name).string() + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    // Text in b.mp4, so its conversion fails with the reason quoted in the summary.
    test::WriteFile(dir / "b.mp4", "not a video at all");
    int attention = 0;
    // Counts calls for attention instead of making them.
    dialog.SetAttentionRequest([&] { ++attention; });
    Queue({"a.mp4", "b.mp4", "c.mp4"});
    QTest::mouseClick(C(IDOK), Qt::LeftButton);
    EXPECT_EQ(dialog.windowTitle(), Title(1, "a.mp4"));
    // A long timeout, because real conversions run here.
    ASSERT_TRUE(WaitFor([&] { return !dialog.Queue().IsRunning(); }, 120000));
    // Lets events posted as the queue ended be handled before the pane is read.
    QCoreApplication::processEvents();

    const QString pane = Pane()->Text();
    // The summary lists every file in queue order, with the failure's reason after the failed one.
    EXPECT_TRUE(pane.endsWith(QString::fromStdWString(
        L"2 of 3 files converted.\n"
        L"Converted: " +
        dir.Wide("a.mp4") + L"\nFailed: " + dir.Wide("b.mp4") + L" (" + dir.Wide("b.mp4") +
        L": Invalid data found when processing input)\nConverted: " + dir.Wide("c.mp4") + L"\n")))
        << pane.toStdString();
    for (const char* name : {"a.ts", "c.ts"}) {
        const std::string out = Probe(dir / name);
        EXPECT_NE(out.find("codec_name=h264"), std::string::npos) << out;
        EXPECT_NE(out.find("format_name=mpegts"), std::string::npos) << out;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "b.ts"));
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
    // Once the queue is over, the title is the plain caption again.
    EXPECT_EQ(dialog.windowTitle(), QString::fromStdWString(DialogCaption()));
    // The window was in front all along: no call for attention, not even at the end.
    EXPECT_EQ(attention, 0);
}

TEST_F(QtQueue, StopAsksAndGoesOnWithTheRest) {
    QueueThreeForStandIn();
    ASSERT_EQ(Destination(), dir.Wide("a.ts"));
    Answer goOn(QString::fromStdWString(messages::kGoOn));
    // While a run is going, the CONVERT button is STOP; it is clicked until the go-on question has
    // been answered.
    ASSERT_TRUE(ClickConvertUntil([&] { return !goOn.asked.isEmpty(); }));
    // GoOnQuestion(2): two files remain after stopping a.mp4.
    EXPECT_EQ(goOn.asked.toStdWString(), messages::GoOnQuestion(2));
    ASSERT_TRUE(WaitFor([&] { return dialog.Logic().IsRunInProgress(); }, 5000));
    EXPECT_EQ(Destination(), dir.Wide("b.ts"));
    EXPECT_EQ(dialog.windowTitle(), Title(2, "b.mp4"));
    // The stopped file leaves no output behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.ts"));

    Answer drop(QString::fromStdWString(messages::kDropRest));
    ASSERT_TRUE(ClickConvertUntil([&] { return !drop.asked.isEmpty(); }));
    // Only c.mp4 is left to ask about; dropping it ends the queue.
    EXPECT_EQ(drop.asked.toStdWString(), messages::GoOnQuestion(1));
    EXPECT_FALSE(dialog.Queue().IsRunning());
    EXPECT_TRUE(Pane()->Text().endsWith(QString::fromStdWString(
        L"0 of 3 files converted.\nStopped: " + dir.Wide("a.mp4") + L"\nStopped: " +
        dir.Wide("b.mp4") + L"\nNot started: " + dir.Wide("c.mp4") + L"\n")))
        << Pane()->Text().toStdString();
    EXPECT_EQ(dialog.windowTitle(), QString::fromStdWString(DialogCaption()));
    EXPECT_EQ(static_cast<QPushButton*>(C(IDOK))->text(), QStringLiteral("CONVERT"));
}

TEST_F(QtQueue, ClosingWithLetItFinishStartsNoOtherFile) {
    QueueThreeForStandIn();
    Answer finish(QString::fromStdWString(messages::kCloseLetFinish));
    // close() returns only after the Answer has clicked in the question's loop, so finish.asked is
    // already set.
    dialog.close();
    EXPECT_FALSE(finish.asked.isEmpty());
    EXPECT_FALSE(dialog.isVisible());
    // The queue stops moving on, but the file in hand keeps converting.
    EXPECT_FALSE(dialog.Queue().IsRunning());
    // The file in hand goes on; it is stopped here only to end the test.
    dialog.Logic().StopRun();
    // Gives the stopped run a moment to end.
    QTest::qWait(100);
    EXPECT_FALSE(dialog.Logic().IsRunInProgress());
    // Records()[1] is b.mp4, never begun.
    EXPECT_EQ(dialog.Queue().Records()[1].state, JobRecord::State::NotStarted);
}

TEST_F(QtQueue, ExistingDestinationsAreAskedAboutOnceAndMaySkip) {
    test::InstallStandIn(dir, "");
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) test::WriteFile(dir / name, "video");
    for (const char* name : {"a.ts", "b.ts"}) test::WriteFile(dir / name, "earlier");
    Queue({"a.mp4", "b.mp4", "c.mp4"});
    Answer skip(QString::fromStdWString(messages::kSkipExisting));
    QTest::mouseClick(C(IDOK), Qt::LeftButton);
    // One question names both existing destinations, a.ts and b.ts.
    EXPECT_EQ(skip.asked.toStdWString(),
              messages::ExistingQuestion({dir.Wide("a.ts"), dir.Wide("b.ts")}));
    ASSERT_TRUE(WaitFor([&] { return !dialog.Queue().IsRunning(); }, 20000));
    EXPECT_EQ(test::ReadFile(dir / "a.ts"), "earlier");
    EXPECT_EQ(test::ReadFile(dir / "b.ts"), "earlier");
    EXPECT_EQ(test::ReadFile(dir / "c.ts"), "ts");
    // Two skipped and one converted, as the summary counts them.
    EXPECT_TRUE(Pane()->Text().contains(QStringLiteral("1 file converted, 2 skipped.")))
        << Pane()->Text().toStdString();
}

// "Replace all" answers for the destinations that were there when it was asked: one that
// appears while the queue runs is asked about as one file's is, and a no keeps it.
TEST_F(QtQueue, ReplaceAllDoesNotCoverADestinationThatAppearsLater) {
    // The stand-in waits while "hold" is there.
    test::InstallStandIn(dir,
                         "while [ -e '" + (dir / "hold").string() + "' ]; do sleep 0.05; done\n");
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) test::WriteFile(dir / name, "video");
    test::WriteFile(dir / "a.ts", "earlier");
    test::WriteFile(dir / "hold", "");
    Queue({"a.mp4", "b.mp4", "c.mp4"});
    {
        Answer replaceAll(QString::fromStdWString(messages::kReplaceAll));
        QTest::mouseClick(C(IDOK), Qt::LeftButton);
        EXPECT_EQ(replaceAll.asked.toStdWString(), messages::ExistingQuestion({dir.Wide("a.ts")}));
    }
    ASSERT_TRUE(dialog.Logic().IsRunInProgress());
    test::WriteFile(dir / "c.ts", "made meanwhile");
    // The text includes the "&" of the No button's keyboard mnemonic, because the match is on the
    // exact text.
    Answer no(QStringLiteral("&No"));
    std::filesystem::remove(dir / "hold");
    ASSERT_TRUE(WaitFor([&] { return !dialog.Queue().IsRunning(); }, 20000));
    EXPECT_EQ(no.asked.toStdWString(), messages::ReplaceQuestion(dir.Wide("c.ts")));
    EXPECT_EQ(test::ReadFile(dir / "a.ts"), "ts");
    EXPECT_EQ(test::ReadFile(dir / "b.ts"), "ts");
    // Replace all covered a.ts only; the No kept c.ts.
    EXPECT_EQ(test::ReadFile(dir / "c.ts"), "made meanwhile");
}

TEST_F(QtQueue, TwoSourcesGivingOneDestinationAreRefused) {
    test::InstallStandIn(dir, "");
    std::filesystem::create_directory(dir / "other");
    for (const char* name : {"a.mp4", "other/a.avi"}) test::WriteFile(dir / name, "video");
    Queue({"a.mp4", "other/a.avi"});
    // Both sources would become other/a.ts, so the start is refused before anything runs.
    Edit(IDC_EDIT_DEST)->setText(QString::fromStdWString(dir.Wide("other")));
    QTest::mouseClick(C(IDOK), Qt::LeftButton);
    EXPECT_FALSE(dialog.Queue().IsRunning());
    EXPECT_FALSE(dialog.Logic().IsRunInProgress());
    EXPECT_TRUE(Pane()->Text().contains(QStringLiteral("; nothing converted.")))
        << Pane()->Text().toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir / "other" / "a.ts"));
}

// Behind another window the queue asks for attention once, at its end.
TEST_F(QtQueue, AQueueEndingBehindAnotherWindowAsksForAttentionOnce) {
    test::InstallStandIn(dir, "");
    for (const char* name : {"a.mp4", "b.mp4"}) test::WriteFile(dir / name, "video");
    int attention = 0;
    dialog.SetAttentionRequest([&] { ++attention; });
    Queue({"a.mp4", "b.mp4"});
    QWidget other;
    other.show();
    // With another window active, the dialog is behind when the queue ends.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    dialog.Logic().OnBnClickedConvert();
    ASSERT_TRUE(WaitFor([&] { return !dialog.Queue().IsRunning(); }, 20000));
    // Two files, yet only one call for attention, at the queue's end.
    EXPECT_EQ(attention, 1);
}

}  // namespace
}  // namespace vexlo
