// What the window tells a screen reader while it works, counted as Qt's AT-SPI bridge
// receives it. Runs under tests/qt/a11y_bus.sh: a real accessibility bus, Xvfb and Qt on
// xcb, so the bridge is active as it is with Orca; the events are taken from Qt's
// update hook, one for each that the bridge would turn into an AT-SPI signal.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "qt/qt_fixture.h"

namespace vexlo {
namespace {

struct Seen {
    QAccessible::Event type;
    QObject* object;
    QString text;  // an insertion's text, or a shown object's name
    QAccessible::Role role = QAccessible::NoRole;
    int start = 0, end = 0, caret = -1;
};

std::vector<Seen>* g_seen = nullptr;

void Record(QAccessibleEvent* event) {
    Seen seen{event->type(), event->object(), {}};
    switch (event->type()) {
        case QAccessible::TextInserted:
            seen.text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
            seen.start = static_cast<QAccessibleTextInsertEvent*>(event)->changePosition();
            break;
        case QAccessible::TextSelectionChanged: {
            auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
            seen.start = selection->selectionStart();
            seen.end = selection->selectionEnd();
            seen.caret = selection->cursorPosition();
            break;
        }
        case QAccessible::TextCaretMoved:
            seen.caret = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
            break;
        default:
            if (QAccessibleInterface* object = event->accessibleInterface()) {
                seen.text = object->text(QAccessible::Name);
                seen.role = object->role();
            }
    }
    if (g_seen) g_seen->push_back(seen);
}

class Events : public test::QtDialog {
protected:
    Events() {
        QCoreApplication::processEvents();
        g_seen = &seen;
        QAccessible::installUpdateHandler(&Record);
    }
    ~Events() override {
        QAccessible::installUpdateHandler(nullptr);
        g_seen = nullptr;
    }
    int Count(QObject* object, QAccessible::Event type) const {
        int n = 0;
        for (const Seen& s : seen) n += s.object == object && s.type == type ? 1 : 0;
        return n;
    }
    std::vector<Seen> Of(QObject* object, QAccessible::Event type) const {
        std::vector<Seen> found;
        for (const Seen& s : seen) {
            if (s.object == object && s.type == type) found.push_back(s);
        }
        return found;
    }
    int EmptySelections(QObject* object) const {
        int n = 0;
        for (const Seen& s : Of(object, QAccessible::TextSelectionChanged)) {
            n += s.start == s.end ? 1 : 0;
        }
        return n;
    }

    std::vector<Seen> seen;
};

// A tick's lines reach the pane line by line, each with its break and a return to the
// end; a screen reader hears one insertion of the whole batch, as from a stock text view.
TEST_F(Events, ABatchOfLinesIsOneInsertionWithoutSelectionChanges) {
    QString expected;
    for (int i = 0; i < 40; ++i) {
        const std::wstring line = L"frame=" + std::to_wstring(i) + L" time=00:00:01.00";
        dialog.Logic().AppendLog(line, true);
        expected += QString::fromStdWString(line) + QLatin1Char('\n');
    }
    QCoreApplication::processEvents();
    const auto inserts = Of(Pane(), QAccessible::TextInserted);
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(inserts[0].text, expected);
    EXPECT_EQ(inserts[0].start, 0);
    EXPECT_EQ(Count(Pane(), QAccessible::TextSelectionChanged), 0);
    const auto carets = Of(Pane(), QAccessible::TextCaretMoved);
    ASSERT_EQ(carets.size(), 1u);
    EXPECT_EQ(carets[0].caret, expected.size());

    // The end of a run: the pane cleared and "Conversion OK" put in, each said once.
    seen.clear();
    dialog.SetSelection(IDC_LOG, 0, -1);
    dialog.ClearSelection(IDC_LOG);
    dialog.Logic().AppendLog(L"Conversion OK", true);
    QCoreApplication::processEvents();
    EXPECT_EQ(Count(Pane(), QAccessible::TextRemoved), 1);
    ASSERT_EQ(Count(Pane(), QAccessible::TextInserted), 1);
    EXPECT_EQ(Of(Pane(), QAccessible::TextInserted)[0].text, QStringLiteral("Conversion OK\n"));
    EXPECT_EQ(EmptySelections(Pane()), 0);
}

// A status update says its new text once; the same text again says nothing.
TEST_F(Events, TheStatusLineChangesItsNameOncePerRealChange) {
    QWidget* status = C(IDC_STATUS);
    dialog.SetItemText(IDC_STATUS, L"00:00:01.00 / 00:00:04.00");
    dialog.SetItemText(IDC_STATUS, L"00:00:01.00 / 00:00:04.00");
    dialog.SetItemText(IDC_STATUS, L"00:00:02.00 / 00:00:04.00");
    QCoreApplication::processEvents();
    EXPECT_EQ(Count(status, QAccessible::NameChanged), 2);
}

// Reading the pane with the keys: each move of the caret is said, as a text view says it,
// and a move without Shift changes no selection.
TEST_F(Events, CaretKeysInThePaneSendCaretMoves) {
    Pane()->ReplaceSelection(QStringLiteral("first line\nsecond\nthird line here"));
    Pane()->setFocus();
    QCoreApplication::processEvents();
    seen.clear();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int caret;
    } keys[] = {
        {Qt::Key_Up, {}, 17},  // from the end (column 16) to the end of "second"
        {Qt::Key_Up, {}, 6},
        {Qt::Key_Home, {}, 0},
        {Qt::Key_End, {}, 10},
        {Qt::Key_Down, {}, 17},
        {Qt::Key_End, Qt::ControlModifier, 33},
        {Qt::Key_Home, Qt::ControlModifier, 0},
    };
    for (const auto& k : keys) {
        QTest::keyClick(Pane(), k.key, k.modifiers);
        QCoreApplication::processEvents();
        const auto carets = Of(Pane(), QAccessible::TextCaretMoved);
        ASSERT_FALSE(carets.empty()) << "no caret move for key " << k.key;
        EXPECT_EQ(carets.back().caret, k.caret) << "key " << k.key;
    }
    EXPECT_EQ(Count(Pane(), QAccessible::TextCaretMoved), static_cast<int>(std::size(keys)));
    EXPECT_EQ(Count(Pane(), QAccessible::TextSelectionChanged), 0);

    // Shift selects: the selection's change is said, with the caret's move.
    QTest::keyClick(Pane(), Qt::Key_End, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    const auto selections = Of(Pane(), QAccessible::TextSelectionChanged);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].start, 0);
    EXPECT_EQ(selections[0].end, 10);
}

// A whole run with a stand-in converter that writes 120 progress lines in about 2.5 s: what
// a screen reader is sent, in total and by kind (printed, and checked where it must hold
// whatever the timing: no empty selection changes, each insertion whole lines, fewer
// insertions than lines, no name change that repeats the name before it).
TEST_F(Events, AWholeRunSendsWhatATextViewWould) {
    ConvertWithStandIn(R"(printf '  Duration: 00:00:12.00, start: 0.000000\n' >&2
i=1; while [ $i -le 120 ]; do
  printf 'frame=%d fps=25 time=00:00:%02d.%02d bitrate=1 speed=1x\n' $i $((i / 10)) $((i % 10 * 10)) >&2
  sleep 0.02; i=$((i + 1)); done
)");
    ASSERT_TRUE(WaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 30000));
    QCoreApplication::processEvents();
    QTest::qWait(50);
    const auto inserts = Of(Pane(), QAccessible::TextInserted);
    int lines = 0;
    for (const Seen& s : inserts) {
        EXPECT_TRUE(s.text.endsWith(QLatin1Char('\n'))) << s.text.toStdString();
        lines += static_cast<int>(s.text.count(QLatin1Char('\n')));
    }
    EXPECT_GE(lines, 121);
    EXPECT_LT(static_cast<int>(inserts.size()), lines / 4);
    EXPECT_EQ(EmptySelections(Pane()), 0);
    QString lastName;
    for (const Seen& s : Of(C(IDC_STATUS), QAccessible::NameChanged)) {
        EXPECT_NE(s.text, lastName);
        lastName = s.text;
    }
    std::printf(
        "events in the run: %zu; pane: %zu insertions (%d lines), %d caret moves, "
        "%d selection changes (%d empty); status: %d name changes\n",
        seen.size(), inserts.size(), lines, Count(Pane(), QAccessible::TextCaretMoved),
        Count(Pane(), QAccessible::TextSelectionChanged), EmptySelections(Pane()),
        Count(C(IDC_STATUS), QAccessible::NameChanged));
}

// The end of a run reaches a screen reader as a notification with the outcome's message,
// once per run: "Conversion OK" with where the file went, or what went wrong.
TEST_F(Events, TheOutcomeOfARunIsAnnounced) {
    auto announced = [&] {
        QStringList texts;
        for (const Seen& s : seen) {
            if (s.type == QAccessible::ObjectShow && s.role == QAccessible::Notification) {
                texts << s.text;
            }
        }
        return texts;
    };
    ConvertWithStandIn("sleep 0.3\n");
    ASSERT_TRUE(WaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 10000));
    QCoreApplication::processEvents();
    // With where the file went.
    const QStringList converted = announced();
    ASSERT_EQ(converted.size(), 1) << converted.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(converted.front().startsWith(QStringLiteral("Conversion OK\nSaved as ") +
                                             QString::fromStdString((dir / "clip.ts").string())))
        << converted.front().toStdString();

    seen.clear();
    test::InstallStandIn(dir, "echo 'clip.mp4: Invalid data found' >&2\nexit 1\n", false);
    std::filesystem::remove(dir / "clip.ts");  // else CONVERT asks before replacing it
    ASSERT_TRUE(WaitFor([&] { return C(IDOK)->isEnabled(); }, 2000));
    ASSERT_TRUE(ClickConvertUntil([&] { return dialog.Logic().IsRunInProgress(); }));
    ASSERT_TRUE(WaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 10000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog.Logic().LastOutcome().has_value());
    EXPECT_EQ(dialog.Logic().LastOutcome()->kind, RunOutcome::Kind::Failed);
    const QStringList texts = announced();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Error during conversion")))
        << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains(QLatin1Char('\r')));
}

}  // namespace
}  // namespace vexlo

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The bridge becomes active once it has reached the accessibility bus.
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000)) {
        std::fprintf(stderr, "Qt's accessibility did not become active: no AT-SPI bus?\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
