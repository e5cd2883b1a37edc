// The log pane's sideways scroll bar as the lines are edited: its range follows the widest
// line, whichever edit brings a wider one or takes the widest away. The reader's selection
// through the dialog's appends.
#include "frontends/qt/log_pane.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "qt/qt_fixture.h"

namespace vexlo {
namespace {

using test::QtDialog;

// A pane narrower than every long line below, holding `text`.
void Fill(LogPane& pane, const QString& text) {
    pane.resize(300, 200);
    pane.show();
    pane.ReplaceSelection(text);
    QCoreApplication::processEvents();
}

int Range(const LogPane& pane) { return pane.horizontalScrollBar()->maximum(); }

QString Line(char c, int length) { return QString(length, QLatin1Char(c)); }

struct EditCase {
    const char* name;
    QString text;
    // The edit: the characters from `from` to `to` give way to `with`.
    int from;
    int to;
    QString with;
    enum { Shrinks, Stays, Grows } range;
};

// The widest line is the first, 300 x's after "a\n"; another long one, 200 y's, follows.
const QString kText = QStringLiteral("a\n") + Line('x', 300) + QStringLiteral("\n") +
                      Line('y', 200) + QStringLiteral("\nend");
constexpr int kWide = 2;                // where the x's begin
constexpr int kNarrower = 2 + 300 + 1;  // where the y's begin

TEST(LogPaneSideways, TheRangeFollowsTheWidestLineThroughEdits) {
    const EditCase cases[] = {
        {"TheWidestLineDeleted", kText, kWide, kNarrower, QString(), EditCase::Shrinks},
        {"TheWidestLineCutShort", kText, kWide + 150, kWide + 300, QString(), EditCase::Shrinks},
        {"TheWidestLineSplit", kText, kWide + 150, kWide + 150, QStringLiteral("\n"),
         EditCase::Shrinks},
        {"TheWidestLineReplacedByAShortOne", kText, kWide, kWide + 300, QStringLiteral("b"),
         EditCase::Shrinks},
        {"EverythingCleared", kText, 0, static_cast<int>(kText.size()), QString(),
         EditCase::Shrinks},
        {"ANarrowerLineDeleted", kText, kNarrower, kNarrower + 201, QString(), EditCase::Stays},
        {"ACharacterOfANarrowerLineDeleted", kText, kNarrower + 5, kNarrower + 6, QString(),
         EditCase::Stays},
        {"TheWidestLineEditedButAsWide", kText, kWide + 5, kWide + 6, QStringLiteral("x"),
         EditCase::Stays},
        {"TheWidestLineLonger", kText, kWide + 5, kWide + 5, Line('x', 50), EditCase::Grows},
        {"ANarrowerLineBecomesTheWidest", kText, kNarrower, kNarrower, Line('y', 200),
         EditCase::Grows},
        {"ALineWiderThanAllPasted", kText, 1, 1, QStringLiteral("\n") + Line('z', 400),
         EditCase::Grows},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogPane pane;
        Fill(pane, c.text);
        const int before = Range(pane);
        ASSERT_GT(before, 0);
        pane.Select(c.from, c.to);
        pane.ReplaceSelection(c.with);
        QCoreApplication::processEvents();
        // As a pane that held the edited text from the start has it.
        QString edited = c.text;
        edited.replace(c.from, c.to - c.from, c.with);
        LogPane fresh;
        Fill(fresh, edited);
        EXPECT_EQ(Range(pane), Range(fresh));
        switch (c.range) {
            case EditCase::Shrinks:
                EXPECT_LT(Range(pane), before);
                break;
            case EditCase::Stays:
                EXPECT_EQ(Range(pane), before);
                break;
            case EditCase::Grows:
                EXPECT_GT(Range(pane), before);
                break;
        }
    }
}

// Edit after edit, as a reader deleting the widest lines one by one: the range shrinks with
// each to the next widest line, and is gone once every line fits.
TEST(LogPaneSideways, TheRangeShrinksAsTheWidestLinesGoOneByOne) {
    LogPane pane;
    Fill(pane, Line('c', 250) + QStringLiteral("\n") + Line('b', 150) + QStringLiteral("\n") +
                   Line('a', 100) + QStringLiteral("\nshort"));
    int before = Range(pane);
    for (int i = 0; i < 3; ++i) {
        // The first line is the widest left; Shift+Down and Delete take it away.
        pane.setFocus();
        pane.Select(0, 0);
        QTest::keyClick(&pane, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&pane, Qt::Key_Delete);
        QCoreApplication::processEvents();
        EXPECT_LT(Range(pane), before) << i;
        before = Range(pane);
    }
    EXPECT_EQ(Range(pane), 0);
}

// A selection made upwards with Shift+Up stays one through the lines the run appends: the
// reader's next Shift+Down gives back a line at its start, as before the lines came.
TEST_F(QtDialog, TheReadersSelectionUpwardsStaysUpwardsThroughNewLines) {
    CVexloDlg& dlg = dialog.Logic();
    for (int i = 0; i < 20; ++i) dlg.AppendLog(L"line " + std::to_wstring(i), true);
    QCoreApplication::processEvents();
    LogPane* pane = Pane();
    pane->setFocus();
    const int from = pane->Model().LineStart(10) + 2;
    pane->Select(from, from);
    for (int i = 0; i < 3; ++i) QTest::keyClick(pane, Qt::Key_Up, Qt::ShiftModifier);
    const int anchor = pane->Anchor();
    const int caret = pane->Caret();
    ASSERT_LT(caret, anchor);
    for (int i = 0; i < 5; ++i) dlg.AppendLog(L"more " + std::to_wstring(i), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->Anchor(), anchor);
    EXPECT_EQ(pane->Caret(), caret);
    QTest::keyClick(pane, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(pane->Anchor(), anchor);
    EXPECT_EQ(pane->Caret(), pane->Model().LineStart(8) + 2);
}

}  // namespace
}  // namespace vexlo
