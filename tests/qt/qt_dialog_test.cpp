// The Qt window on Qt's offscreen platform: layout, keys, the log pane and whole runs.
#include "frontends/qt/qt_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/common/messages.h"
#include "core/dialog/dialog_template.h"
#include "frontends/qt/log_pane.h"
#include "qt/qt_fixture.h"
#include "support/native_run.h"
#include "support/temp_dir.h"

namespace vexlo {
namespace {

using test::QtDialog;

// Each control is checked against its template entry after conversion through the dialog's own
// units, so the test holds for any font metrics the platform supplies. IDC_STATIC entries are
// skipped. For combo boxes and drop lists only the position and width are compared, not the
// height.
TEST_F(QtDialog, ControlsStandWhereTheTemplateSaysInDialogUnits) {
    const DialogUnits u = dialog.Units();
    EXPECT_GT(u.averageCharWidth, 0);
    // The whole window's size is also derived from the template's width and height in dialog
    // units, not from fixed pixels.
    EXPECT_EQ(dialog.size(), QSize(u.X(kDialogWidthDu), u.Y(kDialogHeightDu)));
    for (const ControlTemplate& c : kDialogControls) {
        if (c.id == IDC_STATIC) continue;
        const QRect r = C(c.id)->geometry();
        EXPECT_EQ(r.topLeft(), QPoint(u.X(c.x), u.Y(c.y))) << c.id;
        EXPECT_EQ(r.width(), u.X(c.width)) << c.id;
        if (c.kind != ControlKind::ComboBox && c.kind != ControlKind::DropList) {
            EXPECT_EQ(r.height(), u.Y(c.height)) << c.id;
        }
    }
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vexlo 1.0.0.1"));
    // The bit-rate box offers exactly two entries, and the first is selected when the dialog
    // opens.
    auto* rates = static_cast<QComboBox*>(C(IDC_BITRATE));
    ASSERT_EQ(rates->count(), 2);
    EXPECT_EQ(rates->itemText(0), QStringLiteral("2500 Kb/s"));
    EXPECT_EQ(rates->itemText(1), QStringLiteral("4000 Kb/s"));
    EXPECT_EQ(dialog.GetCurSel(IDC_BITRATE), 0);
}

// Besides the starting state, this checks the static focus chain: each control named in the order
// array must be the next focusable one after the previous entry.
TEST_F(QtDialog, StartsWithConvertDisabledQuitDefaultAndTheTabOrderOfTheTemplate) {
    EXPECT_FALSE(C(IDOK)->isEnabled());
    EXPECT_TRUE(static_cast<QPushButton*>(C(IDCANCEL))->isDefault());
    EXPECT_EQ(QApplication::focusWidget(), C(IDCANCEL));
    // CONVERT starts disabled and would drop out of the chain, so it is enabled here to check its
    // place at the start and end of the cycle.
    C(IDOK)->setEnabled(true);
    const int order[] = {IDOK,
                         IDCANCEL,
                         IDC_EDIT_SOURCE,
                         IDC_EDIT_DEST,
                         IDC_BROWSE_SOURCE,
                         IDC_BROWSE_FOLDER,
                         IDC_BROWSE_DEST,
                         IDC_LOG,
                         IDC_BITRATE,
                         IDOK};
    // Each pair of neighbours in the order array is checked. The last entry repeats IDOK, which
    // proves that the chain wraps from the bit rate back to CONVERT.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget* next = C(order[i])->nextInFocusChain();
        // Widgets that cannot take focus are skipped, and so are disabled ones. A widget whose
        // parent is a QComboBox, such as the bit-rate box's inner line edit, is skipped too, so
        // the box counts once.
        while (next->focusPolicy() == Qt::NoFocus || !next->isEnabled() ||
               (qobject_cast<QComboBox*>(next->parentWidget()) != nullptr)) {
            next = next->nextInFocusChain();
        }
        EXPECT_EQ(next, C(order[i + 1])) << "after " << order[i];
    }
}

// Tab and Shift+Tab, pressed as a user presses them, walk the template's order: CONVERT
// (while enabled), QUIT, the two boxes, the source's "...", "Folder...", the destination's
// "...", the pane, the bit rate.
TEST_F(QtDialog, TabAndShiftTabWalkTheTemplatesOrder) {
    // Starts at one control, presses Tab (or Shift+Tab) the given number of times, and after each
    // press records the template id of the control holding focus.
    auto walk = [&](Qt::KeyboardModifiers modifiers, int from, int steps) {
        C(from)->setFocus(Qt::OtherFocusReason);
        std::vector<int> seen;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            int id = 0;
            // Focus can land on a child widget, such as the combo box's line edit, so a control
            // also matches when it is an ancestor of the focused widget. The id stays 0 if nothing
            // in the template matches.
            for (const ControlTemplate& c : kDialogControls) {
                QWidget* w = C(c.id);
                if (c.id != IDC_STATIC && w &&
                    (w == QApplication::focusWidget() ||
                     w->isAncestorOf(QApplication::focusWidget()))) {
                    id = c.id;
                }
            }
            seen.push_back(id);
        }
        return seen;
    };
    C(IDOK)->setEnabled(true);
    // Nine presses from CONVERT visit the other eight controls and come back to CONVERT, so the
    // forward cycle is closed.
    EXPECT_EQ(walk({}, IDOK, 9),
              (std::vector<int>{IDCANCEL, IDC_EDIT_SOURCE, IDC_EDIT_DEST, IDC_BROWSE_SOURCE,
                                IDC_BROWSE_FOLDER, IDC_BROWSE_DEST, IDC_LOG, IDC_BITRATE, IDOK}));
    // Shift+Tab walks the same nine steps in exactly the reverse order.
    EXPECT_EQ(
        walk(Qt::ShiftModifier, IDOK, 9),
        (std::vector<int>{IDC_BITRATE, IDC_LOG, IDC_BROWSE_DEST, IDC_BROWSE_FOLDER,
                          IDC_BROWSE_SOURCE, IDC_EDIT_DEST, IDC_EDIT_SOURCE, IDCANCEL, IDOK}));
    // While CONVERT is disabled the walk passes from the bit rate to QUIT.
    C(IDOK)->setEnabled(false);
    // With CONVERT disabled, the step after the bit rate lands on QUIT, and the one after that on
    // the source box.
    EXPECT_EQ(walk({}, IDC_BITRATE, 2), (std::vector<int>{IDCANCEL, IDC_EDIT_SOURCE}));
}

// CONVERT is enabled only when the destination ends in .ts, in either case. "clip.TS" enables it,
// while "clip.mts" turns it off again. The button is updated asynchronously, hence the waits.
TEST_F(QtDialog, TheInputWatchEnablesConvertForASourceAndATsDestination) {
    Edit(IDC_EDIT_SOURCE)->setText(QStringLiteral("clip.mp4"));
    Edit(IDC_EDIT_DEST)->setText(QStringLiteral("clip.TS"));
    EXPECT_TRUE(WaitFor([&] { return C(IDOK)->isEnabled(); }, 1000));
    Edit(IDC_EDIT_DEST)->setText(QStringLiteral("clip.mts"));
    EXPECT_TRUE(WaitFor([&] { return !C(IDOK)->isEnabled(); }, 1000));
}

// First CONVERT is made enabled, so that Enter could not be read as a click on it. Return then
// tests only whether Enter is routed to QUIT.
TEST_F(QtDialog, EnterInAnEditBoxActsAsQuitOnlyWhileQuitIsEnabled) {
    Edit(IDC_EDIT_SOURCE)->setText(QStringLiteral("clip.mp4"));
    Edit(IDC_EDIT_DEST)->setText(QStringLiteral("clip.ts"));
    WaitFor([&] { return C(IDOK)->isEnabled(); }, 1000);
    // While QUIT is disabled, Return in the source box or in the log pane must neither close the
    // dialog nor insert a newline into the pane.
    dialog.EnableItem(IDCANCEL, false);
    QTest::keyClick(C(IDC_EDIT_SOURCE), Qt::Key_Return);
    QTest::keyClick(Pane(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Pane()->Text(), QString());  // Enter is not taken as text
    dialog.EnableItem(IDCANCEL, true);
    QTest::keyClick(C(IDC_EDIT_SOURCE), Qt::Key_Return);
    // Once QUIT is enabled, the same key rejects the dialog, and no run is started even though
    // CONVERT was enabled.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.Logic().IsRunInProgress());
}

TEST_F(QtDialog, EscapeClosesTheDialog) {
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

// Typed text "3000" matches neither entry in the list, so no entry may stay selected and the
// current selection reads -1.
TEST_F(QtDialog, TypingIntoTheBitRateFieldLeavesNoEntrySelected) {
    auto* rates = static_cast<QComboBox*>(C(IDC_BITRATE));
    rates->lineEdit()->clear();
    QTest::keyClicks(rates->lineEdit(), QStringLiteral("3000"));
    EXPECT_EQ(dialog.GetCurSel(IDC_BITRATE), -1);
}

// AppendLog's second argument ends the line. After "ab" and "cd" without it the text is "abcd";
// "ef" with it gives "abcdef\n".
TEST_F(QtDialog, AppendLogAppendsWhiteTextAtTheEndAndLeavesSelectionAndFocusAlone) {
    CVexloDlg& dlg = dialog.Logic();
    C(IDCANCEL)->setFocus(Qt::OtherFocusReason);
    dlg.AppendLog(L"ab", false);
    dlg.AppendLog(L"cd", false);
    EXPECT_EQ(Pane()->Text(), QStringLiteral("abcd"));
    dlg.AppendLog(L"ef", true);
    // Both a lone \r and \r\n become one \n, so "x\ry\r\nz" adds the three lines "x", "y" and "z".
    dlg.AppendLog(L"x\ry\r\nz", false);
    EXPECT_EQ(Pane()->Text(), QStringLiteral("abcdef\nx\ny\nz"));
    EXPECT_EQ(QApplication::focusWidget(), C(IDCANCEL));
    // Characters 1 to 3 of "abcdef" are "bc". The appends that follow must not move or drop this
    // selection.
    Pane()->SetSelection(1, 3);  // the user selects "bc"
    dlg.AppendLog(L"X", false);
    dlg.AppendLog(L"Y", false);
    EXPECT_EQ(Pane()->Text(), QStringLiteral("abcdef\nx\ny\nzXY"));
    EXPECT_EQ(Pane()->Model().SelectionStart(), 1);  // the user's selection stays
    EXPECT_EQ(Pane()->Model().SelectionEnd(), 3);
    // Four lines remain: "abcdef", "x", "y" and "zXY".
    EXPECT_EQ(Pane()->LineCount(), 4);
    // After the selection is cleared, an append puts the caret at the very end with nothing
    // selected.
    Pane()->SetSelection(-1, -1);
    dlg.AppendLog(L"Z", false);
    EXPECT_EQ(Pane()->Caret(), Pane()->Text().size());
    EXPECT_FALSE(Pane()->HasSelection());

    // White text on black, as drawn.
    QCoreApplication::processEvents();
    // The bottom-right pixel of the viewport lies past the text, so it shows the background, which
    // must be black. Then any pixel with all three channels above 200 counts as the white text.
    const QImage image = Pane()->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(0, 0, 0));
    bool white = false;
    for (int y = 0; y < image.height() && !white; ++y) {
        for (int x = 0; x < image.width() && !white; ++x) {
            const QColor c = image.pixelColor(x, y);
            white = c.red() > 200 && c.green() > 200 && c.blue() > 200;
        }
    }
    EXPECT_TRUE(white);
}

// Five hundred terminated lines are enough to need scrolling; after the appends the view must rest
// at the bottom.
TEST_F(QtDialog, ThePaneIsEditableAndFollowsTheEnd) {
    CVexloDlg& dlg = dialog.Logic();
    for (int i = 0; i < 500; ++i) dlg.AppendLog(L"line " + std::to_wstring(i), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(Pane()->verticalScrollBar()->value(), Pane()->verticalScrollBar()->maximum());
    EXPECT_GT(Pane()->verticalScrollBar()->maximum(), 400);

    // The user types, moves and deletes; the text stays until the pane is cleared.
    Pane()->SetSelection(0, 0);
    QTest::keyClicks(Pane(), QStringLiteral("ab"));
    QTest::keyClick(Pane(), Qt::Key_Backspace);
    QTest::keyClick(Pane(), Qt::Key_End);
    QTest::keyClick(Pane(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(Pane(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_TRUE(Pane()->HasSelection());
    QTest::keyClick(Pane(), Qt::Key_Delete);
    EXPECT_EQ(Pane()->Text().left(12), QStringLiteral("aline\nline 1"));
    QTest::keyClick(Pane(), Qt::Key_Down);
    QTest::keyClick(Pane(), Qt::Key_Home);
    QTest::keyClick(Pane(), Qt::Key_End, Qt::ShiftModifier);
    dlg.AppendLog(L"X", false);  // at the end, leaving the selected "line 1" whole
    EXPECT_EQ(Pane()->Text().left(12), QStringLiteral("aline\nline 1"));
    EXPECT_TRUE(Pane()->Text().endsWith(QStringLiteral("line 499\nX")));
    EXPECT_EQ(Pane()->Anchor(), 6);
    EXPECT_EQ(Pane()->Caret(), 12);
}

// Reading the log during a run: the reader's caret moved up stays, and the view with it,
// while lines keep coming; back at the end, the view follows again.
TEST_F(QtDialog, TheReadersCaretAwayFromTheEndStaysThroughNewLines) {
    CVexloDlg& dlg = dialog.Logic();
    for (int i = 0; i < 100; ++i) dlg.AppendLog(L"line " + std::to_wstring(i), true);
    QCoreApplication::processEvents();
    Pane()->setFocus();
    // Thirty Up presses move the reader's caret well above the end. The assert makes sure the view
    // has really left the bottom before the test goes on.
    for (int i = 0; i < 30; ++i) QTest::keyClick(Pane(), Qt::Key_Up);
    QCoreApplication::processEvents();
    const int caret = Pane()->Caret();
    const int view = Pane()->verticalScrollBar()->value();
    ASSERT_LT(view, Pane()->verticalScrollBar()->maximum());
    // Fifty more lines arrive. Neither the caret position nor the scroll value may change while
    // the reader is away from the end.
    for (int i = 0; i < 50; ++i) dlg.AppendLog(L"more " + std::to_wstring(i), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(Pane()->Caret(), caret);
    EXPECT_EQ(Pane()->verticalScrollBar()->value(), view);
    // Ctrl+End brings the caret back to the end. The next line then moves the caret with it and
    // scrolls the view to the bottom again.
    QTest::keyClick(Pane(), Qt::Key_End, Qt::ControlModifier);
    dlg.AppendLog(L"last", true);
    QCoreApplication::processEvents();
    EXPECT_EQ(Pane()->Caret(), Pane()->Text().size());
    EXPECT_EQ(Pane()->verticalScrollBar()->value(), Pane()->verticalScrollBar()->maximum());
}

// Lines longer than the pane: the start of every line stays in view while the run
// appends, and a sideways scroll bar lets the reader see the rest.
TEST_F(QtDialog, ThePaneNeverScrollsSidewaysByItself) {
    CVexloDlg& dlg = dialog.Logic();
    // The 200 'x' characters make the line much wider than the pane, so a horizontal scroll bar
    // has to appear.
    const std::wstring longLine = L"frame=  120 fps= 60 q=28.0 size=    1024kB time=00:00:04.00 " +
                                  std::wstring(200, L'x') + L" end";
    dlg.AppendLog(L"Will not replace the file: " + longLine, true);
    dlg.AppendLog(longLine, false);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();  // the scroll area shows its bar in a later turn
    QScrollBar* sideways = Pane()->horizontalScrollBar();
    // Appending long lines leaves the sideways scroll at 0, so the start of each line stays in
    // view, although the bar has range and is shown.
    EXPECT_EQ(sideways->value(), 0);
    EXPECT_GT(sideways->maximum(), 0);
    EXPECT_TRUE(sideways->isVisible());
    // The reader drives it: End on the long line scrolls to the caret.
    Pane()->setFocus();
    // End on the long line moves the view sideways, which proves the bar is usable by the reader.
    QTest::keyClick(Pane(), Qt::Key_End);
    QCoreApplication::processEvents();
    EXPECT_GT(sideways->value(), 0);
    // Scrolled back to 0 and with the selection cleared, a further long append must again leave
    // the sideways position at 0.
    sideways->setValue(0);
    Pane()->SetSelection(-1, -1);
    dlg.AppendLog(longLine, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(sideways->value(), 0);
}

TEST_F(QtDialog, AWholeRunWithAStandInConverter) {
    // The script reports a duration of 4 s and then four progress lines, 0.2 s apart. At the end
    // it writes the two bytes "ts" to clip.ts beside itself, which produces the "(2 bytes)" in the
    // final message.
    ConvertWithStandIn(R"(printf '  Duration: 00:00:04.00, start: 0.000000\n' >&2
for t in 1 2 3 4; do sleep 0.2; printf 'frame=%d time=00:00:0%d.00 bitrate=1\n' $t $t >&2; done
printf ts > "$(dirname "$0")/clip.ts"
)");
    // QUIT is disabled while the run goes on. Waiting for that is how the test knows the run has
    // begun.
    ASSERT_TRUE(WaitFor([&] { return !C(IDCANCEL)->isEnabled(); }, 1000));
    // CONVERT is STOP during the run.
    EXPECT_TRUE(C(IDOK)->isEnabled());
    EXPECT_EQ(static_cast<QPushButton*>(C(IDOK))->text(), QStringLiteral("STOP"));
    // The run takes about 0.8 s of sleeps; the limit of 10000 leaves room for a slow machine.
    ASSERT_TRUE(WaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 10000));
    QCoreApplication::processEvents();
    // The destination typed as a bare name is said in full: beside the source.
    EXPECT_EQ(Pane()->Text(), QStringLiteral("Conversion OK\nSaved as ") +
                                  QString::fromStdWString(dir.Wide("clip.ts")) +
                                  QStringLiteral(" (2 bytes)\n"));
    EXPECT_TRUE(C(IDC_OPEN_FOLDER)->isEnabled());
    // The last progress line reported 4 s of 4 s, so the status shows both times equal and the bar
    // is full at kProgressSteps.
    EXPECT_EQ(dialog.GetItemText(IDC_STATUS), L"00:00:04.00 / 00:00:04.00");
    const auto* bar = static_cast<QProgressBar*>(dialog.Control(IDC_PROGRESS));
    EXPECT_EQ(bar->maximum(), kProgressSteps);
    EXPECT_EQ(bar->value(), kProgressSteps);
    // No log.txt or vexloCmd.bat is left beside the files after the run.
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
    // Both buttons come back once the run is over.
    EXPECT_TRUE(WaitFor([&] { return C(IDOK)->isEnabled() && C(IDCANCEL)->isEnabled(); }, 1000));
}

// A run that fails leaves no figures of its own beside its message: the bar is empty and
// the status line says no time, where a conversion keeps them.
TEST_F(QtDialog, AFailedRunLeavesAnEmptyBarAndStatus) {
    // The script stops after reporting 3 s of 4 s and waits for a "go" file. This lets the test
    // look at the progress in the middle of the run before it fails with exit code 1.
    ConvertWithStandIn(R"(printf '  Duration: 00:00:04.00, start: 0.000000\n' >&2
printf 'frame=1 time=00:00:03.00 bitrate=1\n' >&2
while [ ! -e "$(dirname "$0")/go" ]; do sleep 0.05; done
printf 'Invalid data found\n' >&2
exit 1
)");
    const auto* bar = static_cast<QProgressBar*>(dialog.Control(IDC_PROGRESS));
    // Three seconds of four give three quarters of the steps; with 100 steps, for instance, the
    // bar would read 75.
    ASSERT_TRUE(WaitFor([&] { return bar->value() == kProgressSteps * 3 / 4; }, 10000));
    EXPECT_EQ(dialog.GetItemText(IDC_STATUS), L"00:00:03.00 / 00:00:04.00");
    // Creating "go" lets the script go on to print its error and exit with 1.
    test::WriteFile(dir / "go", "");
    ASSERT_TRUE(WaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 10000));
    ASSERT_EQ(dialog.Logic().LastOutcome()->kind, RunOutcome::Kind::Failed);
    QCoreApplication::processEvents();
    // After the failure the bar is back at 0, its accessible description says "0%", and the status
    // line is empty. The title returns to the plain caption.
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(dialog.GetItemText(IDC_STATUS), L"");
    EXPECT_EQ(bar->accessibleDescription(), QStringLiteral("0%"));
    EXPECT_EQ(dialog.windowTitle().toStdWString(), DialogCaption());
}

// A run that ends while another window is active asks for attention the desktop's way (the
// taskbar entry flashes or is marked); one that ends in front of the user does not.
TEST_F(QtDialog, ARunEndingBehindAnotherWindowAsksForAttention) {
    int asked = 0;
    // The callback replaces whatever the dialog uses to request attention, so the test can count
    // how many requests are made.
    dialog.SetAttentionRequest([&] { ++asked; });
    const std::string waitForGo = "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.05; done\n";
    // The run waits for the "go" file, so it is still going while another window takes activation.
    ConvertWithStandIn(waitForGo);
    ASSERT_TRUE(dialog.Logic().IsRunInProgress());
    QWidget other;
    other.show();
    other.activateWindow();
    // The other window must really be active before the run is allowed to end, or the dialog would
    // end in front.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    test::WriteFile(dir / "go", "");
    ASSERT_TRUE(WaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 10000));
    // Exactly one request is made, for the run that ended while the dialog was behind.
    EXPECT_EQ(asked, 1);

    other.hide();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Removing "go" makes the next run wait again. Removing clip.ts keeps CONVERT from asking
    // before it replaces an existing destination.
    std::filesystem::remove(dir / "go");
    std::filesystem::remove(dir / "clip.ts");
    ASSERT_TRUE(WaitFor([&] { return C(IDOK)->isEnabled(); }, 2000));
    // The second run ends while the dialog is active, so the count must stay at 1.
    ASSERT_TRUE(ClickConvertUntil([&] { return dialog.Logic().IsRunInProgress(); }));
    test::WriteFile(dir / "go", "");
    ASSERT_TRUE(WaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 10000));
    EXPECT_EQ(asked, 1);
}

// Closing the window during a run asks; "Stop the conversion" stops it and closes.
TEST_F(QtDialog, ClosingDuringARunAsksWhetherToStopIt) {
    // The script writes its own process id to "pid" and then sleeps for 60 s. The wait for that
    // file below proves the process has started before the window is closed.
    test::InstallStandIn(dir, "echo $$ > \"$(dirname \"$0\")/pid\"\nsleep 60\n");
    test::WriteFile(dir / "clip.mp4", "video");
    Edit(IDC_EDIT_SOURCE)->setText(QString::fromStdWString(dir.Wide("clip.mp4")));
    Edit(IDC_EDIT_DEST)->setText(QStringLiteral("clip.ts"));
    ASSERT_TRUE(WaitFor([&] { return C(IDOK)->isEnabled(); }, 1000));
    QTest::mouseClick(C(IDOK), Qt::LeftButton);
    ASSERT_TRUE(dialog.Logic().IsRunInProgress());
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir / "pid"); }, 5000));
    dialog.show();
    QString asked;
    // close() opens a modal question and does not return until it is answered. This timer fires
    // inside that modal loop, records the question and clicks "Stop the conversion".
    QTimer::singleShot(100, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        asked = box->text();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == QStringLiteral("Stop the conversion")) button->click();
        }
    });
    // When close() returns, the run has been stopped, the outcome is Stopped, the dialog is
    // hidden, and no vexloCmd.bat remains.
    dialog.close();
    EXPECT_EQ(asked, QStringLiteral("A conversion is running."));
    EXPECT_FALSE(dialog.Logic().IsRunInProgress());
    EXPECT_EQ(dialog.Logic().LastOutcome()->kind, RunOutcome::Kind::Stopped);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
}

// A finished file left as the destination is not replaced by a click on CONVERT alone.
TEST_F(QtDialog, ConvertAsksBeforeReplacingAnExistingDestination) {
    test::InstallStandIn(dir, "sleep 60\n");
    test::WriteFile(dir / "clip.mp4", "video");
    // The destination already exists with known contents, so the test can check afterwards that it
    // was not overwritten.
    test::WriteFile(dir / "clip.ts", "an earlier conversion");
    Edit(IDC_EDIT_SOURCE)->setText(QString::fromStdWString(dir.Wide("clip.mp4")));
    Edit(IDC_EDIT_DEST)->setText(QStringLiteral("clip.ts"));
    ASSERT_TRUE(WaitFor([&] { return C(IDOK)->isEnabled(); }, 1000));
    QString asked;
    // The timer fires while CONVERT's question is open and answers No.
    QTimer::singleShot(100, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    // The click returns only after the question is answered. By then no run may be in progress and
    // clip.ts must still hold its earlier text.
    QTest::mouseClick(C(IDOK), Qt::LeftButton);
    EXPECT_EQ(asked.toStdWString(), messages::ReplaceQuestion(dir.Wide("clip.ts")));
    EXPECT_FALSE(dialog.Logic().IsRunInProgress());
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
    EXPECT_EQ(test::ReadFile(dir / "clip.ts"), "an earlier conversion");
}

// A destination that is the source under another name (a hard link, a link to its folder,
// another spelling) is said to be the same file before any question: a yes to "replace?"
// would have destroyed the very file about to be converted.
TEST_F(QtDialog, TheSameFileIsSaidBeforeAnyQuestion) {
    test::InstallStandIn(dir, "sleep 60\n");
    // Four destinations name the source file: the same path, a hard link to it, the path through a
    // symbolic link to the folder, and a path with "./" in it.
    test::WriteFile(dir / "film.ts", "an earlier conversion, now the source");
    std::filesystem::create_hard_link(dir / "film.ts", dir / "hard.ts");
    std::filesystem::create_directory_symlink(dir.path(), dir / "folder-link");
    QString asked;
    for (const std::wstring& destination :
         {dir.Wide("film.ts"), dir.Wide("hard.ts"), dir.Wide("folder-link/film.ts"),
          dir.Wide("./film.ts")}) {
        Edit(IDC_EDIT_SOURCE)->setText(QString::fromStdWString(dir.Wide("film.ts")));
        Edit(IDC_EDIT_DEST)->setText(QString::fromStdWString(destination));
        // Between iterations the test also waits until the dialog no longer ignores clicks, so the
        // next click on CONVERT is not dropped.
        ASSERT_TRUE(
            WaitFor([&] { return C(IDOK)->isEnabled() && !dialog.Logic().IgnoresClicks(); }, 2000));
        // If any question did appear, it would be answered Yes and its text recorded. An empty
        // `asked` therefore shows that no question was asked.
        QTimer::singleShot(100, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        QTest::mouseClick(C(IDOK), Qt::LeftButton);
        QTest::qWait(200);  // the answer above, had there been a question
        EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
        EXPECT_FALSE(dialog.Logic().IsRunInProgress());
        ASSERT_TRUE(dialog.Logic().LastOutcome().has_value());
        // Each attempt must end without a run and with the same-file message. The final check
        // shows the source's contents survived all four attempts.
        EXPECT_EQ(dialog.Logic().LastOutcome()->message, messages::kSameFile);
    }
    EXPECT_EQ(test::ReadFile(dir / "film.ts"), "an earlier conversion, now the source");
}

// A double click on CONVERT starts a run and does not stop it at once.
TEST_F(QtDialog, ADoubleClickOnConvertOnlyStarts) {
    ConvertWithStandIn("sleep 60\n");
    // ConvertWithStandIn has already started a run. This second click comes right after it and
    // must not stop that run, so no outcome exists yet.
    QTest::mouseClick(C(IDOK), Qt::LeftButton);
    EXPECT_TRUE(dialog.Logic().IsRunInProgress());
    EXPECT_FALSE(dialog.Logic().LastOutcome().has_value());
    // After that, clicking CONVERT does stop the run, and the outcome is Stopped.
    EXPECT_TRUE(ClickConvertUntil([&] { return !dialog.Logic().IsRunInProgress(); }));
    EXPECT_EQ(dialog.Logic().LastOutcome()->kind, RunOutcome::Kind::Stopped);
}

TEST_F(QtDialog, ARealConversionOfAPathWithASpaceAndAccents) {
    // The source name contains a space and non-ASCII UTF-8 bytes. These check that quoting and
    // path conversion work all the way to the converter and back to the pane.
    const std::filesystem::path clip = dir / "my clip \xC3\xA9t\xC3\xA9.mp4";
    // This needs ffmpeg on the PATH. It builds a 3-second 160x120 clip with an MPEG-4 video stream
    // and an AAC audio stream.
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=3 "
        "-f lavfi -i sine=duration=3 -c:v mpeg4 -c:a aac '" +
        clip.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    Edit(IDC_EDIT_SOURCE)->setText(QString::fromStdWString(test::Widen(clip.string())));
    Edit(IDC_EDIT_DEST)->setText(QString::fromStdWString(dir.Wide("sortie \xC3\xA9t\xC3\xA9.ts")));
    ASSERT_TRUE(WaitFor([&] { return C(IDOK)->isEnabled(); }, 1000));
    QTest::mouseClick(C(IDOK), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 60000));
    QCoreApplication::processEvents();
    const std::string pane = Pane()->Text().toStdString();
    // rfind with position 0 can only find a match at 0, so this checks that the pane's text begins
    // with the success message and the full destination path.
    EXPECT_EQ(
        pane.rfind(
            "Conversion OK\nSaved as " + (dir / "sortie \xC3\xA9t\xC3\xA9.ts").string() + " (", 0),
        0u)
        << pane;
    // ffprobe lists each stream's codec and the container format, one key=value pair per line. The
    // checks below expect H.264 video, MP2 audio and an MPEG-TS container.
    const std::string probe =
        "ffprobe -v error -show_entries stream=codec_name:format=format_name "
        "-of default=noprint_wrappers=1 '" +
        (dir / "sortie \xC3\xA9t\xC3\xA9.ts").string() + "'";
    std::string out;
    // If popen fails, `out` stays empty and the three checks fail, printing the empty output.
    FILE* pipe = ::popen(probe.c_str(), "r");
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pipe) ::pclose(pipe);
    EXPECT_NE(out.find("codec_name=h264"), std::string::npos) << out;
    EXPECT_NE(out.find("codec_name=mp2"), std::string::npos) << out;
    EXPECT_NE(out.find("format_name=mpegts"), std::string::npos) << out;
}

// The window can be resized: the pane takes the room, the buttons keep to the corner, and
// the least size leaves every control inside the window.
TEST_F(QtDialog, TheWindowResizesWithThePaneTakingTheRoom) {
    // The window opens between its minimum and maximum sizes, so it can both shrink and grow from
    // there.
    const QSize opened = dialog.size();
    EXPECT_LT(dialog.minimumWidth(), opened.width());
    EXPECT_LT(dialog.minimumHeight(), opened.height());
    EXPECT_GT(dialog.maximumWidth(), opened.width());
    const QRect pane = Pane()->geometry();
    const QRect quit = C(IDCANCEL)->geometry();
    const QRect status = C(IDC_STATUS)->geometry();
    // Growing the window by 120 by 90 grows the pane by exactly that much. QUIT moves by the same
    // offset, keeping to the corner, and the status line moves down 90 and widens by 120.
    dialog.resize(opened + QSize(120, 90));
    EXPECT_EQ(Pane()->geometry(), pane.adjusted(0, 0, 120, 90));
    EXPECT_EQ(C(IDCANCEL)->geometry(), quit.translated(120, 90));
    EXPECT_EQ(C(IDC_STATUS)->geometry(), status.translated(0, 90).adjusted(0, 0, 120, 0));
    // At the minimum size every listed control must fit within the window, the pane must keep some
    // height, and the source box must end left of its "..." button.
    dialog.resize(dialog.minimumSize());
    for (const int id : {IDOK, IDCANCEL, IDC_BITRATE, IDC_BROWSE_DEST, IDC_STATUS, IDC_LOG}) {
        EXPECT_TRUE(dialog.rect().contains(C(id)->geometry())) << id;
    }
    EXPECT_GT(Pane()->height(), 0);
    EXPECT_LT(C(IDC_EDIT_SOURCE)->geometry().right(), C(IDC_BROWSE_SOURCE)->x());
}

}  // namespace
}  // namespace vexlo

// QApplication is built before InitGoogleTest, so Qt can take its own command-line options first.
// An offscreen platform is set only when QT_QPA_PLATFORM is empty, so a platform chosen by the
// caller is kept.
int main(int argc, char** argv) {
    // No display is needed: the window lives on Qt's offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
