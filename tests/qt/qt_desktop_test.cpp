// How the Qt window fits the desktop: files dropped on it, the progress in its title,
// and a source chooser that shows video files first.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <vector>

#include "qt/qt_fixture.h"
#include "support/native_run.h"

namespace vexlo {
namespace {

using test::QtDialog;

// Drops `data` at the middle of `target`, as the window system delivers a drop: the drag
// enters first, and only a widget that accepted it receives the drop.
bool Drop(QWidget* target, const QMimeData& data) {
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Whether a chooser's filter ("Name (PATTERN ...)") takes the file `name` as the desktop's
// choosers (GTK's, the portal's) match it: each pattern as a glob, letter for letter.
bool FilterTakes(const QString& filter, const char* name) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const QString inside = filter.mid(open + 1, filter.size() - open - 2);
    for (const QString& pattern : inside.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (fnmatch(pattern.toUtf8().constData(), name, 0) == 0) return true;
    }
    return false;
}

std::unique_ptr<QMimeData> Files(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

TEST_F(QtDialog, AFileDroppedOnTheDestinationBoxIsTheDestinationAnywhereElseTheSource) {
    Edit(IDC_EDIT_SOURCE)->setText(QStringLiteral("typed.avi"));
    ASSERT_TRUE(Drop(Edit(IDC_EDIT_DEST), *Files({QStringLiteral("/export/out")})));
    EXPECT_EQ(Edit(IDC_EDIT_DEST)->text(), QStringLiteral("/export/out.ts"));
    EXPECT_EQ(Edit(IDC_EDIT_SOURCE)->text(), QStringLiteral("typed.avi"));

    // Onto the source box, and onto the log pane, which does not take drops itself.
    ASSERT_TRUE(Drop(Edit(IDC_EDIT_SOURCE), *Files({QStringLiteral("/videos/a.mp4")})));
    EXPECT_EQ(Edit(IDC_EDIT_SOURCE)->text(), QStringLiteral("/videos/a.mp4"));
    ASSERT_TRUE(Drop(Pane(), *Files({QStringLiteral("/videos/b c.mkv")})));
    EXPECT_EQ(Edit(IDC_EDIT_SOURCE)->text(), QStringLiteral("/videos/b c.mkv"));
    EXPECT_EQ(Edit(IDC_EDIT_DEST)->text(), QStringLiteral("/export/out.ts"));
}

// Several files dropped anywhere, the destination box too, are a queue: the source box
// names them, and each NAME.ts goes beside its source until a folder is chosen.
TEST_F(QtDialog, SeveralFilesDroppedAreQueued) {
    Edit(IDC_EDIT_DEST)->setText(QStringLiteral("/export/out.ts"));
    for (QWidget* target :
         {static_cast<QWidget*>(Edit(IDC_EDIT_DEST)), static_cast<QWidget*>(&dialog)}) {
        ASSERT_TRUE(Drop(
            target, *Files({QStringLiteral("/videos/a.mp4"), QStringLiteral("/videos/b c.mkv")})));
        EXPECT_TRUE(dialog.Queue().IsQueued());
        EXPECT_EQ(Edit(IDC_EDIT_SOURCE)->text(), QStringLiteral("2 files: a.mp4, b c.mkv"));
        EXPECT_EQ(Edit(IDC_EDIT_DEST)->text(), QString());
        EXPECT_TRUE(Pane()->Text().contains(QStringLiteral("2 files queued:\n/videos/a.mp4\n")))
            << Pane()->Text().toStdString();
        EXPECT_TRUE(WaitFor([&] { return C(IDOK)->isEnabled(); }, 1000));
        // A file dropped alone is the source again, as it always was.
        ASSERT_TRUE(Drop(Edit(IDC_EDIT_SOURCE), *Files({QStringLiteral("/videos/a.mp4")})));
        EXPECT_FALSE(dialog.Queue().IsQueued());
        EXPECT_EQ(Edit(IDC_EDIT_SOURCE)->text(), QStringLiteral("/videos/a.mp4"));
    }
}

// What "vexlo a.mp4 b.mp4" does once the window is up (what "Open with" runs for a
// selection).
TEST_F(QtDialog, OpenWithSeveralFilesQueuesThem) {
    dialog.Logic().OpenWith(std::vector<std::wstring>{L"/videos/a.mp4", L"/videos/b.mp4"});
    EXPECT_TRUE(dialog.Queue().IsQueued());
    EXPECT_EQ(Edit(IDC_EDIT_SOURCE)->text(), QStringLiteral("2 files: a.mp4, b.mp4"));
    EXPECT_TRUE(WaitFor([&] { return C(IDOK)->isEnabled(); }, 1000));
}

TEST_F(QtDialog, TextAndRemoteAddressesAreNotTakenAsFiles) {
    QMimeData text;
    text.setText(QStringLiteral("/videos/a.mp4"));
    EXPECT_FALSE(Drop(&dialog, text));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/a.mp4"))});
    EXPECT_FALSE(Drop(&dialog, remote));
    EXPECT_FALSE(Drop(Edit(IDC_EDIT_DEST), remote));
    EXPECT_EQ(Edit(IDC_EDIT_DEST)->text(), QString());
}

TEST_F(QtDialog, OpenWithFillsTheSourceAndADestinationBesideIt) {
    dialog.Logic().OpenWith(L"/videos/holiday.avi");
    EXPECT_EQ(Edit(IDC_EDIT_SOURCE)->text(), QStringLiteral("/videos/holiday.avi"));
    EXPECT_EQ(Edit(IDC_EDIT_DEST)->text(), QStringLiteral("/videos/holiday.ts"));
    EXPECT_TRUE(WaitFor([&] { return C(IDOK)->isEnabled(); }, 1000));
}

// A name that is not UTF-8 (opened with the program, or dropped) names its own file: the
// window shows it with a replacement character but converts the file of those very bytes,
// never another file whose name holds the replacement character itself.
TEST_F(QtDialog, ANameThatIsNotUtf8ConvertsItsOwnFile) {
    test::InstallStandIn(
        dir,
        "prev=; for a; do [ \"$prev\" = -i ] && in=${a#file:}; prev=$a; out=${a#file:}; done\n"
        "cat \"$in\" > \"$out\"\n",
        false);
    test::WriteFile(dir / "clip\xff.mp4", "the file that was opened");
    test::WriteFile(dir / "clip\xef\xbf\xbd.mp4", "another file");
    const std::wstring opened = NativeCodec().FromEightBit((dir / "clip\xff.mp4").string());
    for (const bool dropped : {false, true}) {
        std::filesystem::remove(dir / "clip\xff.ts");
        if (dropped) {
            QMimeData data;
            data.setUrls({QUrl(QStringLiteral("file://") +
                               QString::fromLatin1(
                                   QByteArray(dir.path().string().c_str()).toPercentEncoding("/")) +
                               QStringLiteral("/clip%FF.mp4"))});
            ASSERT_TRUE(Drop(&dialog, data));
        } else {
            dialog.Logic().OpenWith(opened);
        }
        EXPECT_EQ(Edit(IDC_EDIT_SOURCE)->text(), QString::fromStdWString(dir.Wide("clip")) +
                                                     QChar(0xFFFD) + QStringLiteral(".mp4"));
        ASSERT_TRUE(WaitFor([&] { return C(IDOK)->isEnabled(); }, 1000));
        ASSERT_TRUE(ClickConvertUntil([&] { return dialog.Logic().IsRunInProgress(); }))
            << Pane()->Text().toStdString();
        ASSERT_TRUE(WaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 10000));
        EXPECT_TRUE(Pane()->Text().contains(QStringLiteral("Conversion OK")))
            << Pane()->Text().toStdString();
        EXPECT_EQ(test::ReadFile(dir / "clip\xff.ts"), "the file that was opened");
        EXPECT_FALSE(std::filesystem::exists(dir / "clip\xef\xbf\xbd.ts"));
    }
}

TEST_F(QtDialog, TheTitleCarriesThePercentageDuringARunOnly) {
    ConvertWithStandIn(R"(printf '  Duration: 00:00:04.00, start: 0.000000\n' >&2
printf 'frame=1 time=00:00:01.00 bitrate=1 speed=2x\n' >&2
sleep 1
printf ts > "$(dirname "$0")/clip.ts"
)");
    EXPECT_TRUE(WaitFor([&] { return dialog.windowTitle() == "25% - Vexlo 1.0.0.1"; }, 5000))
        << dialog.windowTitle().toStdString();
    ASSERT_TRUE(WaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 10000));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vexlo 1.0.0.1"));
}

// The window wakes on the converter's end: with the monitor's timers stopped right after
// CONVERT, only that can finish the run.
TEST_F(QtDialog, TheConvertersEndFinishesTheRunWithoutTheTimers) {
    ConvertWithStandIn(
        "printf '  Duration: 00:00:01.00, start\\n' >&2\nprintf ts > \"$(dirname "
        "\"$0\")/clip.ts\"\n");
    ASSERT_TRUE(dialog.Logic().IsRunInProgress());
    for (unsigned id : {TIMER_WATCH, TIMER_WAIT_LOG, TIMER_READ_LOG}) dialog.KillTimer(id);
    EXPECT_TRUE(WaitFor([&] { return !dialog.Logic().IsRunInProgress(); }, 20000));
    ASSERT_TRUE(dialog.Logic().LastOutcome());
    EXPECT_EQ(dialog.Logic().LastOutcome()->kind, RunOutcome::Kind::Converted);
}

// The chooser is modal: it is looked at, then cancelled, from a timer. The source chooser
// takes several files; with a queue the destination chooser takes a folder.
TEST_F(QtDialog, TheSourceChooserShowsVideoFilesThenEveryFileTheDestinationChooserTsFiles) {
    QStringList filters;
    std::vector<QFileDialog::FileMode> modes;
    const auto look = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* chooser = qobject_cast<QFileDialog*>(w); chooser && chooser->isVisible()) {
                filters << chooser->nameFilters().join(';');
                modes.push_back(chooser->fileMode());
                chooser->reject();
            }
        }
    };
    for (const int button : {IDC_BROWSE_SOURCE, IDC_BROWSE_DEST}) {
        QTimer::singleShot(0, look);
        QTest::mouseClick(C(button), Qt::LeftButton);
    }
    // Video files first, then every file; the destination's .ts files.
    ASSERT_EQ(filters.size(), 2);
    const QStringList source = filters[0].split(QLatin1Char(';'));
    ASSERT_EQ(source.size(), 2) << filters[0].toStdString();
    EXPECT_TRUE(source[0].startsWith(QStringLiteral("Video files ("))) << filters[0].toStdString();
    for (const char* video : {"a.avi", "clip.mp4", "b.mkv", "c.m2ts"}) {
        EXPECT_TRUE(FilterTakes(source[0], video)) << video;
    }
    EXPECT_FALSE(FilterTakes(source[0], "clip.ts"));
    EXPECT_EQ(source[1], QStringLiteral("All files (*)"));
    EXPECT_TRUE(filters[1].startsWith(QStringLiteral("destination ("))) << filters[1].toStdString();
    EXPECT_TRUE(FilterTakes(filters[1], "clip.ts"));
    EXPECT_FALSE(FilterTakes(filters[1], "clip.mp4"));
    EXPECT_EQ(Edit(IDC_EDIT_SOURCE)->text(), QString());
    dialog.Logic().OpenWith(std::vector<std::wstring>{L"/videos/a.mp4", L"/videos/b.mp4"});
    QTimer::singleShot(0, look);
    QTest::mouseClick(C(IDC_BROWSE_DEST), Qt::LeftButton);
    EXPECT_EQ(modes, (std::vector{QFileDialog::ExistingFiles, QFileDialog::AnyFile,
                                  QFileDialog::Directory}));
}

// Video files are found whatever the case of their names' extension, as on Windows: a
// camera's CLIP.MP4 is among them, a text file is not. Qt's own chooser lists them, and the
// patterns handed to the desktop's chooser take them too.
TEST_F(QtDialog, TheChoosersIgnoreTheCaseOfExtensions) {
    for (const char* name : {"CLIP.MP4", "holiday.Mkv", "lower.mov", "notes.txt"}) {
        test::WriteFile(dir / name, "x");
    }
    QStringList listed;
    const auto look = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* chooser = qobject_cast<QFileDialog*>(w);
            if (chooser == nullptr || !chooser->isVisible()) continue;
            chooser->setDirectory(QString::fromStdWString(dir.wide()));
            auto* view = chooser->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            ASSERT_NE(view, nullptr);
            const auto names = [view] {
                QStringList shown;
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row) {
                    shown << view->model()->index(row, 0, root).data().toString();
                }
                shown.sort();
                return shown;
            };
            // The folder is read in the background: the names come as it is.
            WaitFor([&] { return names().size() >= 3; }, 5000);
            listed = names();
            chooser->reject();
        }
    };
    QTimer::singleShot(0, look);
    QTest::mouseClick(C(IDC_BROWSE_SOURCE), Qt::LeftButton);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("CLIP.MP4"), QStringLiteral("holiday.Mkv"),
                                   QStringLiteral("lower.mov")}));

    QStringList filters;
    const auto take = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* chooser = qobject_cast<QFileDialog*>(w); chooser && chooser->isVisible()) {
                filters << chooser->nameFilters().front();
                chooser->reject();
            }
        }
    };
    for (const int button : {IDC_BROWSE_SOURCE, IDC_BROWSE_DEST}) {
        QTimer::singleShot(0, take);
        QTest::mouseClick(C(button), Qt::LeftButton);
    }
    ASSERT_EQ(filters.size(), 2);
    struct Case {
        const char* name;
        bool video;
        bool ts;
    };
    for (const Case& c : {Case{"CLIP.MP4", true, false}, Case{"holiday.Mkv", true, false},
                          Case{"clip.mp4", true, false}, Case{"old.AVI", true, false},
                          Case{"notes.txt", false, false}, Case{"CLIP.TS", false, true},
                          Case{"clip.Ts", false, true}, Case{"clip.tsx", false, false}}) {
        EXPECT_EQ(FilterTakes(filters[0], c.name), c.video) << c.name;
        EXPECT_EQ(FilterTakes(filters[1], c.name), c.ts) << c.name;
    }
}

}  // namespace
}  // namespace vexlo
