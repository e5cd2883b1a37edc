// What assistive technology and a desktop user get from the window: the log pane's
// selection, menu and keys, and every control named and read through Qt's accessibility
// interfaces, as a screen reader reads them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTest>

#include "frontends/qt/log_pane.h"
#include "frontends/qt/qt_dialog.h"
#include "support/native_run.h"
#include "support/temp_dir.h"

namespace vexlo {
namespace {

class Pane : public ::testing::Test {
protected:
    Pane() {
        pane.resize(400, 200);
        pane.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&pane));
        pane.ReplaceSelection(
            QStringLiteral("frame=1 time=00:00:01.00\r\nsecond_line here\r\nthird"));
        QCoreApplication::processEvents();
    }
    QAccessibleTextInterface* Text() {
        return QAccessible::queryAccessibleInterface(&pane)->textInterface();
    }
    // The middle of a character, in the viewport's coordinates.
    QPoint At(int position) {
        const QRect r = Text()->characterRect(position);
        return pane.viewport()->mapFromGlobal(r.center());
    }
    QString Selected() {
        const int from = std::min(pane.Caret(), pane.Anchor());
        return pane.Text().mid(from, std::abs(pane.Caret() - pane.Anchor()));
    }

    LogPane pane;
};

TEST_F(Pane, DoubleClickSelectsAWordAndTripleClickTheLine) {
    const int inSecond = static_cast<int>(pane.Text().indexOf(QStringLiteral("line"))) + 1;
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, At(inSecond));
    EXPECT_EQ(Selected(), QStringLiteral("second_line"));
    QTest::mousePress(pane.viewport(), Qt::LeftButton, {}, At(inSecond));
    QTest::mouseRelease(pane.viewport(), Qt::LeftButton, {}, At(inSecond));
    EXPECT_EQ(Selected(), QStringLiteral("second_line here"));

    // A later single click only moves the caret.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, At(3));
    EXPECT_FALSE(pane.HasSelection());
}

TEST_F(Pane, TheContextMenuCopiesTheSelectionAndSelectsAll) {
    auto menu = pane.ContextMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);  // Copy, a separator, Select All
    EXPECT_EQ(actions[0]->text(), QStringLiteral("&Copy"));
    EXPECT_FALSE(actions[0]->isEnabled());  // nothing is selected yet
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Select &All"));
    actions[2]->trigger();
    EXPECT_EQ(Selected(), pane.Text());

    pane.SetSelection(6, 7);
    auto again = pane.ContextMenu();
    ASSERT_TRUE(again->actions()[0]->isEnabled());
    again->actions()[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1"));
}

TEST_F(Pane, KeysSelectByWordAndLineAndCopy) {
    pane.setFocus();
    pane.SetSelection(-1, -1);
    QTest::keyClick(&pane, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Selected(), QStringLiteral("third"));
    QTest::keyClick(&pane, Qt::Key_Up);
    QTest::keyClick(&pane, Qt::Key_Home);
    QTest::keyClick(&pane, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), QStringLiteral("second_line here"));
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("second_line here"));
    QTest::keyClick(&pane, Qt::Key_Home);
    QTest::keyClick(&pane, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&pane, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Selected(), QStringLiteral("here"));
    QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected(), pane.Text());
}

// The change events a screen reader hears (text inserted, caret moved, value and name
// changed) are sent only while a platform accessibility bridge is active, which the
// offscreen platform does not have; these tests read the interfaces themselves.
TEST_F(Pane, AScreenReaderReadsItLineByLineAndMovesTheSelection) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&pane);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().editable);
    EXPECT_TRUE(iface->state().multiLine);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), pane.Text().size());

    int start = 0, end = 0;
    const QStringList expected{QStringLiteral("frame=1 time=00:00:01.00\n"),
                               QStringLiteral("second_line here\n"), QStringLiteral("third")};
    QStringList read;
    for (int offset = 0; offset < text->characterCount(); offset = end) {
        read << text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        ASSERT_EQ(start, offset);
    }
    EXPECT_EQ(read, expected);
    EXPECT_EQ(text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end), expected[1]);
    EXPECT_EQ(text->textBeforeOffset(end, QAccessible::LineBoundary, &start, &end), expected[1]);
    EXPECT_EQ(text->textAtOffset(2, QAccessible::WordBoundary, &start, &end),
              QStringLiteral("frame"));
    EXPECT_EQ(text->offsetAtPoint(text->characterRect(8).center()), 8);

    // The selection and the caret, both ways.
    text->setSelection(0, 6, 7);
    EXPECT_EQ(Selected(), QStringLiteral("1"));
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 7);
    EXPECT_EQ(text->selectionCount(), 1);
    text->setCursorPosition(3);
    EXPECT_EQ(text->cursorPosition(), 3);
    EXPECT_EQ(text->selectionCount(), 0);
}

class Dialog : public ::testing::Test {
protected:
    Dialog() : dialog(NativeServices(), dir.wide()) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    QAccessibleInterface* Of(int id) {
        return QAccessible::queryAccessibleInterface(dialog.Control(id));
    }
    test::TempDir dir;
    QtVexloDialog dialog;
};

TEST_F(Dialog, EveryControlHasANameAndARole) {
    struct Case {
        int id;
        QAccessible::Role role;
        QString name;
    };
    const Case cases[] = {
        {IDOK, QAccessible::Button, QStringLiteral("CONVERT")},
        {IDCANCEL, QAccessible::Button, QStringLiteral("QUIT")},
        {IDC_EDIT_SOURCE, QAccessible::EditableText, QStringLiteral("Source (*.avi; *.mp4...) :")},
        {IDC_EDIT_DEST, QAccessible::EditableText, QStringLiteral("Destination (*.ts) :")},
        {IDC_BROWSE_SOURCE, QAccessible::Button, QStringLiteral("Choose the source file")},
        {IDC_BROWSE_DEST, QAccessible::Button, QStringLiteral("Choose the destination file")},
        {IDC_BROWSE_FOLDER, QAccessible::Button,
         QStringLiteral("Choose a folder of videos to queue")},
        {IDC_LOG, QAccessible::EditableText, QStringLiteral("Converter log")},
        {IDC_PROGRESS, QAccessible::ProgressBar, QStringLiteral("Conversion progress")},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* iface = Of(c.id);
        ASSERT_NE(iface, nullptr) << c.id;
        EXPECT_EQ(iface->role(), c.role) << c.id;
        EXPECT_EQ(iface->text(QAccessible::Name), c.name) << c.id;
    }
    // The bit-rate list is labelled by "Bit rate :" (on Linux its name is its value, and
    // the label reaches the screen reader as the labelled-by relation); so are the edit
    // boxes by theirs.
    QAccessibleInterface* rates = Of(IDC_BITRATE);
    ASSERT_NE(rates, nullptr);
    EXPECT_EQ(rates->role(), QAccessible::ComboBox);
    QStringList labels;
    for (const auto& [other, relation] : rates->relations(QAccessible::Label)) {
        labels << other->text(QAccessible::Name);
    }
    EXPECT_EQ(labels, QStringList{QStringLiteral("Bit rate :")});
}

TEST_F(Dialog, TheProgressBarReportsAPercentageAndTheStatusLineItsText) {
    dialog.Logic().Engine().InterpretLogLine(L"  Duration: 00:00:40.00, start: 0.000000");
    dialog.Logic().Engine().InterpretLogLine(L"frame=1 time=00:00:10.00 bitrate=1");
    QAccessibleInterface* bar = Of(IDC_PROGRESS);
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), kProgressSteps / 4);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), kProgressSteps);
    EXPECT_EQ(bar->text(QAccessible::Description), QStringLiteral("25%"));

    QAccessibleInterface* status = Of(IDC_STATUS);
    EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("00:00:10.00 / 00:00:40.00"));
    // A status bar, as a screen reader's "read the status bar" command looks for.
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
}

}  // namespace
}  // namespace vexlo
