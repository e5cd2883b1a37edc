// A folder dropped on the Qt window, or chosen with "Folder...", queues the video files in
// it: a real folder with sub-folders, the question about them answered with the mouse and
// the keyboard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <string>

#include "core/common/messages.h"
#include "qt/qt_fixture.h"

namespace vexlo {
namespace {

using test::QtDialog;

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// The window system's drop of local names at the middle of `target`: the drag enters first.
bool DropNames(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Does `act` with the question box once it is open, from the box's own event loop; keeps
// what it asked.
class WithQuestion {
public:
    explicit WithQuestion(std::function<void(QMessageBox&)> act) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            timer_.stop();
            asked = box->text();
            act_(*box);
        });
        timer_.start(20);
    }
    QString asked;

private:
    std::function<void(QMessageBox&)> act_;
    QTimer timer_;
};

void ClickButton(QMessageBox& box, const wchar_t* text) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == Q(text)) return button->click();
    }
    ADD_FAILURE() << "no button " << Q(text).toStdString();
    box.reject();
}

class QtFolder : public QtDialog {
protected:
    // spots/: two videos, what is no video or not yet whole, and two sub-folders with videos.
    QtFolder() {
        std::filesystem::create_directories(dir / "spots/week 2");
        std::filesystem::create_directories(dir / "spots/week 10/.cache");
        for (const char* name :
             {"spots/b.MKV", "spots/a.mp4", "spots/notes.txt", "spots/.c.mp4", "spots/d.mp4.part",
              "spots/~$e.mp4", "spots/f.mov.crdownload", "spots/done.ts", "spots/week 2/g.avi",
              "spots/week 10/h.mp4", "spots/week 10/.cache/i.mp4"}) {
            test::WriteFile(dir / name, "video");
        }
    }
    QString Spots() const { return Q(dir.Wide("spots")); }
    QString SourceText() { return Edit(IDC_EDIT_SOURCE)->text(); }
    QString Said() { return Pane()->Text(); }
};

struct AnswerCase {
    const char* name;
    std::function<void(QMessageBox&)> answer;
    const char* source;  // what the source box then shows
};

// One question for the sub-folders, answered by button or key; the videos in name order
// (the folder's own, then each sub-folder's, "week 2" before "week 10").
TEST_F(QtFolder, AFolderDroppedQueuesItsVideosAskingOnceAboutSubFolders) {
    const AnswerCase cases[] = {
        {"EscapeTakesNothing", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); },
         "typed.avi"},
        {"Include", [](QMessageBox& b) { ClickButton(b, messages::kIncludeSubfolders); },
         "4 files: a.mp4, b.MKV, g.avi, h.mp4"},
        {"EnterIsOnlyThisFolder", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); },
         "2 files: a.mp4, b.MKV"},
        {"OnlyThisFolder", [](QMessageBox& b) { ClickButton(b, messages::kOnlyThisFolder); },
         "2 files: a.mp4, b.MKV"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Edit(IDC_EDIT_SOURCE)->setText(QStringLiteral("typed.avi"));
        Edit(IDC_EDIT_DEST)->setText(QString());
        WithQuestion question(c.answer);
        ASSERT_TRUE(DropNames(Pane(), {Spots()}));
        EXPECT_EQ(question.asked, Q(messages::SubfoldersQuestion(2, 2)));
        EXPECT_EQ(SourceText(), QString::fromLatin1(c.source));
    }
    // The queue's list names each file by its whole path.
    auto* list = static_cast<QComboBox*>(C(IDC_QUEUE_FILES));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), Q(dir.Wide("spots/b.MKV")));
    // Each NAME.ts beside its source: the destination box is left empty.
    EXPECT_EQ(Edit(IDC_EDIT_DEST)->text(), QString());
}

// With nothing in the boxes, even onto the destination box: the folder's one video is the
// source, its NAME.ts beside it.
TEST_F(QtFolder, AFolderOfOneVideoIsTheSource) {
    std::filesystem::create_directories(dir / "one");
    test::WriteFile(dir / "one/clip.mp4", "video");
    ASSERT_TRUE(DropNames(Edit(IDC_EDIT_DEST), {Q(dir.Wide("one"))}));
    EXPECT_EQ(SourceText(), Q(dir.Wide("one/clip.mp4")));
    EXPECT_EQ(Edit(IDC_EDIT_DEST)->text(), Q(dir.Wide("one/clip.ts")));
}

TEST_F(QtFolder, AFolderWithoutVideosSaysSoAndQueuesNothing) {
    std::filesystem::create_directories(dir / "empty/sub");
    test::WriteFile(dir / "empty/readme.txt", "text");
    test::WriteFile(dir / "empty/sub/x.mp4.part", "video");
    Edit(IDC_EDIT_SOURCE)->setText(QStringLiteral("typed.avi"));
    ASSERT_TRUE(DropNames(&dialog, {Q(dir.Wide("empty"))}));
    EXPECT_EQ(SourceText(), QStringLiteral("typed.avi"));
    EXPECT_FALSE(dialog.Queue().IsQueued());
    // The message's line, after the line break it starts with.
    EXPECT_TRUE(Said().contains(Q(messages::NoVideosInFolder(dir.Wide("empty")).substr(2))))
        << Said().toStdString();
}

// A link to a folder inside the dropped one is not followed: its videos are neither asked
// about nor taken, and the pane names it.
TEST_F(QtFolder, ALinkToAFolderIsNotFollowedAndIsSaid) {
    std::filesystem::create_directories(dir / "linked");
    test::WriteFile(dir / "linked/clip.mp4", "video");
    std::filesystem::create_directory_symlink(dir / "spots", dir / "linked/spots");
    WithQuestion question([](QMessageBox& b) { b.reject(); });
    ASSERT_TRUE(DropNames(&dialog, {Q(dir.Wide("linked"))}));
    EXPECT_EQ(question.asked, QString());
    EXPECT_EQ(SourceText(), Q(dir.Wide("linked/clip.mp4")));
    EXPECT_TRUE(Said().contains(Q(messages::FolderLinkNotFollowed(dir.Wide("linked/spots")))))
        << Said().toStdString();
}

// Onto the destination box, a folder is where each NAME.ts goes: the queue's folder, or
// the folder of the one source's NAME.ts.
TEST_F(QtFolder, AFolderDroppedOnTheDestinationBoxIsTheDestinationFolder) {
    std::filesystem::create_directories(dir / "out");
    const QString out = Q(dir.Wide("out"));
    Edit(IDC_EDIT_SOURCE)->setText(QStringLiteral("/videos/clip.mp4"));
    ASSERT_TRUE(DropNames(Edit(IDC_EDIT_DEST), {out}));
    EXPECT_EQ(Edit(IDC_EDIT_DEST)->text(), out + QStringLiteral("/clip.ts"));
    EXPECT_EQ(SourceText(), QStringLiteral("/videos/clip.mp4"));

    WithQuestion question([](QMessageBox& b) { ClickButton(b, messages::kOnlyThisFolder); });
    ASSERT_TRUE(DropNames(Edit(IDC_EDIT_SOURCE), {Spots()}));
    ASSERT_TRUE(dialog.Queue().IsQueued());
    ASSERT_TRUE(DropNames(Edit(IDC_EDIT_DEST), {out}));
    EXPECT_EQ(Edit(IDC_EDIT_DEST)->text(), out);
    EXPECT_EQ(SourceText(), QStringLiteral("2 files: a.mp4, b.MKV"));
}

// "Folder..." is reached from the source's "..." with Tab, opens a chooser of folders, and
// queues what the chosen folder holds as a dropped folder's.
TEST_F(QtFolder, AFolderChosenWithFolderButtonIsQueued) {
    C(IDC_BROWSE_SOURCE)->setFocus();
    QTest::keyClick(C(IDC_BROWSE_SOURCE), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), C(IDC_BROWSE_FOLDER));
    EXPECT_EQ(C(IDC_BROWSE_FOLDER)->accessibleName(), Q(messages::kAccessibleBrowseFolder));

    QString title;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* chooser = qobject_cast<QFileDialog*>(w);
            if (chooser == nullptr || !chooser->isVisible()) continue;
            title = chooser->windowTitle();
            mode = chooser->fileMode();
            chooser->setDirectory(Q(dir.wide()));
            chooser->selectFile(Spots());
            // The chooser's Choose button, as a click on it does.
            QMetaObject::invokeMethod(chooser, "accept");
        }
    });
    WithQuestion question([](QMessageBox& b) { ClickButton(b, messages::kIncludeSubfolders); });
    QTest::keyClick(C(IDC_BROWSE_FOLDER), Qt::Key_Space);
    EXPECT_EQ(title, Q(messages::kSourceFolderChooser));
    EXPECT_EQ(mode, QFileDialog::Directory);
    EXPECT_EQ(SourceText(), QStringLiteral("4 files: a.mp4, b.MKV, g.avi, h.mp4"));
}

// `vexlo FOLDER` (and a file manager's "Open with" on a folder): the window opens on it.
TEST_F(QtFolder, AFolderGivenToOpenIsQueued) {
    WithQuestion question([](QMessageBox& b) { ClickButton(b, messages::kIncludeSubfolders); });
    dialog.Logic().OpenWith(std::vector<std::wstring>{dir.Wide("spots")});
    EXPECT_EQ(question.asked, Q(messages::SubfoldersQuestion(2, 2)));
    EXPECT_EQ(SourceText(), QStringLiteral("4 files: a.mp4, b.MKV, g.avi, h.mp4"));
}

}  // namespace
}  // namespace vexlo
