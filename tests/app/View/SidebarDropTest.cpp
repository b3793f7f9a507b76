/*
 * Drags notes, outside files and folder rows onto the sidebar of a running main window, then
 * checks the disk, the library and the rows. Payloads come from the note list, from the sidebar
 * model or from hand-made file URLs. They reach the sidebar either as drag events sent to the
 * outline's viewport or straight through the model's canDropMimeData and dropMimeData. Files and
 * folders can outlast a run, so the tests clear old copies, number their names or compare with
 * what they found at the start. Changes made on disk show up in the rows later, hence the waits.
 */
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchHost.h"
#include "app/View/SidebarModel.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MainWindowSuite.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using AppTestSupport::waitUntil;

namespace {

// The widget accessors ask controller() again on each call, so the fixture keeps no widget pointer
// that a test would have to refresh.
class SidebarDrops : public MainWindowSuite {
protected:
    // A drop onto a taken folder name leaves its alert open. alertShown looks through the whole
    // application, so an alert surviving here would break the next test that expects none.
    void TearDown() override {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("sidebarDropAlert"))
                widget->close();
    }

    static NotesTableView &list() { return *AppTestSupport::hostOf<SearchHost>(controller()).noteListView(); }
    static SidebarOutlineView &outline() { return *AppTestSupport::hostOf<SearchHost>(controller()).sidebarView(); }
    static SidebarModel &model() { return outline().sidebarModel(); }
    // A missing label is reported with EXPECT, since ASSERT cannot leave a function that returns a
    // value. The invalid index is still returned, and a model reads that as its root, not as a
    // row.
    static QModelIndex row(const char *label) {
        const QModelIndex index = SelectionLibrary::row(model(), QString::fromUtf8(label));
        EXPECT_TRUE(index.isValid()) << label;
        return index;
    }

    // The payload the list itself makes for the note's row.
    static std::unique_ptr<QMimeData> dragged(const std::shared_ptr<Note> &note) {
        // The list may be showing a folder without the note, and only a listed note has an index
        // to build the payload from. QAbstractItemModel::mimeData returns a new object owned by
        // the caller, hence the unique_ptr.
        SelectionLibrary::choose(outline(), {"Notes"});
        EXPECT_TRUE(waitUntil([&] { return list().getIndex(note).has_value(); }));
        const QAbstractItemModel &rows = *list().model();
        return std::unique_ptr<QMimeData>(rows.mimeData({rows.index(*list().getIndex(note), 0)}));
    }

    static std::shared_ptr<Note> made(const QString &name) {
        // createNote receives a name and a body but no folder, so the same row is chosen first to
        // give each call the same starting selection. Null comes back, with a failure recorded,
        // when no note was made.
        SelectionLibrary::choose(outline(), {"Work"});
        const auto note = AppTestSupport::hostOf<EditorViewController>(controller()).createNote(name, QStringLiteral("Body of ") + name);
        EXPECT_NE(note, nullptr);
        if (!note)
            return note;
        // Written, listed and selected as a new note is.
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(note->url().toLocalFile()) && list().getSelectedNote() == note; }));
        return note;
    }

    // Keeps the order of the paths, which matters when a refused folder comes before a file. A
    // result used as outside(...).get() lives until the end of the full expression, long enough
    // for one model call.
    static std::unique_ptr<QMimeData> outside(const QStringList &paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }

    // The top-level folder rows, top down.
    static QStringList folderRows() {
        QStringList labels;
        for (int at = 0; at < model().rowCount(); ++at)
            if (model().project(model().index(at, 0)))
                labels.append(model().index(at, 0).data().toString());
        return labels;
    }

    // Enter, move and drop at `at` on the viewport; whether the move and the drop were taken.
    static std::pair<bool, bool> dragOver(const QMimeData &data, const QPoint &at) {
        // The events go in the order of a real drag, and to the viewport because visualRect gives
        // positions in its coordinates. sendEvent returns only after handling, so the accepted
        // flags can be read straight away. The drop is sent even when the move was refused, so
        // that a test sees both answers.
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(outline().viewport(), &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(outline().viewport(), &move);
        QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(outline().viewport(), &drop);
        return {move.isAccepted(), drop.isAccepted()};
    }

    // Visibility is tested as well as the name, because a closed widget can stay among the
    // top-level widgets until it is deleted.
    static bool alertShown() {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("sidebarDropAlert") && widget->isVisible())
                return true;
        return false;
    }

};

TEST_F(SidebarDrops, NotesDroppedOnTrashThroughTheViewport) {
    const auto note = made(QStringLiteral("Drop to trash"));
    // Taken before the drop, because the checks need the place the note had, whatever its url says
    // afterwards.
    const QString path = note->url().toLocalFile();
    const auto data = dragged(note);
    // The editor holds the note before the drop; otherwise the later check for a null note would
    // prove nothing.
    AppTestSupport::hostOf<SearchHost>(controller()).mainEditor()->fill(note, false, true);

    const QModelIndex trash = row("Trash");
    // A row scrolled out of sight has a rectangle outside the viewport, and a drop at its centre
    // would miss it.
    outline().scrollTo(trash);
    const QPoint at = outline().visualRect(trash).center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(outline().viewport(), &enter);
    QDragMoveEvent move(at, actions, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(outline().viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(at), actions, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(outline().viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());

    // Checked without a wait: the drop itself has to move the file and empty the editor before
    // sendEvent returns. The file keeps its name in the trash folder.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(AppTestSupport::hostOf<SearchHost>(controller()).mainEditor()->note, nullptr);
    const auto trashFolder = Storage::shared().getDefaultTrash();
    ASSERT_NE(trashFolder, nullptr);
    EXPECT_TRUE(QFile::exists(QDir(trashFolder->url.toLocalFile()).filePath(QFileInfo(path).fileName())));
}

TEST_F(SidebarDrops, NotesOnlyLandOnRowsAndTagRowsTagThem) {
    const auto note = made(QStringLiteral("Drop to tag"));
    const auto data = dragged(note);
    const QModelIndex work = row("Work");
    // Row 0 under a parent means the gap before its first child, while row -1 means the parent row
    // itself. Notes belong on rows, so the gap inside "Work" is refused by the question and by the
    // drop alike.
    EXPECT_FALSE(model().canDropMimeData(data.get(), Qt::MoveAction, 0, 0, work));
    EXPECT_FALSE(model().dropMimeData(data.get(), Qt::MoveAction, 0, 0, work));
    EXPECT_TRUE(QFile::exists(note->url().toLocalFile()));

    const QModelIndex europe = row("europe");
    ASSERT_TRUE(model().dropMimeData(data.get(), Qt::CopyAction, -1, 0, europe));
    // The tag added is the full path "travel/europe", not just the label "europe" of the row.
    EXPECT_TRUE(note->tags().contains(QStringLiteral("travel/europe")));

    // Bad payloads change nothing.
    QMimeData garbage;
    // The format is the notes' own but the content is cut off, so looking at the format alone
    // would not be enough to refuse it. The text payload below carries neither notes nor URLs.
    garbage.setData(QStringLiteral("es.quirn.pasteboard.note"), "{broken");
    EXPECT_FALSE(model().dropMimeData(&garbage, Qt::MoveAction, -1, 0, work));
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    EXPECT_FALSE(model().dropMimeData(&text, Qt::CopyAction, -1, 0, work));
}

TEST_F(SidebarDrops, OutsideItemsAreCopiedIn) {
    QTemporaryDir away;
    ASSERT_TRUE(away.isValid());
    const QString file = away.filePath(QStringLiteral("Outside.md"));
    NoteTestSupport::writeFile(file, "# Outside\n");
    const QString folder = away.filePath(QStringLiteral("Bundle of notes"));
    NoteTestSupport::writeFile(folder + QStringLiteral("/Inner.md"), "# Inner\n");
    const QString work = SelectionLibrary::root() + QStringLiteral("/Work");
    const QModelIndex workRow = row("Work");
    // What an earlier run copied in goes first, from the disk and from the library.
    const QDir workDir(work);
    // The pattern also catches the copies that got another name beginning with "Outside" because
    // "Outside.md" was taken.
    for (const QString &copied : workDir.entryList({QStringLiteral("Outside*.md")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(workDir.filePath(copied)));
    QDir(work + QStringLiteral("/Bundle of notes")).removeRecursively();
    // The library follows the disk with a delay. Waiting until it has forgotten both items makes
    // the names free in both places before the drop.
    ASSERT_TRUE(waitUntil([&] {
        return !Storage::shared().getBy(QUrl::fromLocalFile(work + QStringLiteral("/Outside.md")))
            && !SelectionLibrary::folder("/Work/Bundle of notes");
    }));

    ASSERT_TRUE(model().dropMimeData(outside({file, folder}).get(), Qt::CopyAction, -1, 0, workRow));
    EXPECT_EQ(NoteTestSupport::readAll(work + QStringLiteral("/Outside.md")), QByteArray("# Outside\n"));
    EXPECT_EQ(NoteTestSupport::readAll(work + QStringLiteral("/Bundle of notes/Inner.md")), QByteArray("# Inner\n"));
    EXPECT_FALSE(alertShown());

    // Taken names: the file gets a copy name, the folder an alert; the file still counts.
    const int before = int(QDir(work).entryList(QDir::Files).size());
    // The folder comes first, so its failure must not stop the file after it. With 4 files before,
    // 5 are expected after, as the renamed copy is the one new file. The result is true when at
    // least one item landed, and false for the folder alone below.
    EXPECT_TRUE(model().dropMimeData(outside({folder, file}).get(), Qt::CopyAction, -1, 0, workRow));
    EXPECT_EQ(QDir(work).entryList(QDir::Files).size(), before + 1);
    EXPECT_TRUE(alertShown());
    EXPECT_FALSE(model().dropMimeData(outside({folder}).get(), Qt::CopyAction, -1, 0, workRow));

    // A folder holding the target is never copied into itself.
    const int entries = int(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    // The root contains "Work", the target of the drop. Folders are counted too, since a copy of
    // the root would appear as a new folder there.
    EXPECT_FALSE(model().dropMimeData(outside({SelectionLibrary::root()}).get(), Qt::CopyAction, -1, 0, workRow));
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), entries);

    // Outside files onto a tag row are refused.
    EXPECT_FALSE(model().canDropMimeData(outside({file}).get(), Qt::CopyAction, -1, 0, row("europe")));
}

TEST_F(SidebarDrops, FolderRowDraggedUpKeepsItsPlaceAfterARebuild) {
    // The last folder row, whichever an earlier run left there.
    const QStringList before = folderRows();
    // Three rows tell a move from a swap: A, B, C has to become C, A, B, where a swap would give
    // C, B, A.
    ASSERT_GE(before.size(), 3);
    const QModelIndex last = row(before.last().toUtf8().constData());
    const std::unique_ptr<QMimeData> data(model().mimeData({last}));
    ASSERT_NE(data, nullptr);

    // Onto the first folder's row itself: a folder is only dropped between rows.
    const QModelIndex first = row(before.first().toUtf8().constData());
    const QRect target = outline().visualRect(first);
    EXPECT_FALSE(dragOver(*data, target.center()).second);
    EXPECT_EQ(folderRows(), before);

    // Into the gap above the first folder.
    const auto [hovered, dropped] = dragOver(*data, QPoint(target.center().x(), target.top() + 1));
    // One pixel below the top edge counts as the gap above the row, while the centre counts as the
    // row itself. The refused drop changed no rows, so the rectangle measured before it still
    // holds.
    EXPECT_TRUE(hovered);
    EXPECT_TRUE(dropped);
    QStringList expected = before;
    expected.move(expected.size() - 1, 0);
    EXPECT_EQ(folderRows(), expected);

    // The stored order is what the sidebar is built from.
    for (int at = 0; at < expected.size(); ++at) {
        // A new Project made from the url is not the library's live object, so the priority it
        // shows was read back from storage. It has to equal the position, 0 for the folder moved
        // to the top.
        const auto folder = model().project(row(expected.at(at).toUtf8().constData()));
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(std::make_shared<Project>(folder->url)->settings.priority, at) << expected.at(at).toStdString();
    }
    // A drop that only moved rows in the model would pass the earlier check and jump back here.
    outline().reloadSidebar();
    EXPECT_EQ(folderRows(), expected);

    QImage shot(outline().viewport()->size(), QImage::Format_ARGB32);
    // A new QImage starts with undefined pixels, so it is filled first. The painter's block ends
    // before the save, because painting must be finished before the image is used.
    shot.fill(Qt::white);
    {
        QPainter painter(&shot);
        outline().viewport()->render(&painter);
    }
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(shot.save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/sidebar-folder-order.png")));
}

TEST_F(SidebarDrops, NestedFolderMovesAmongItsParentsChildrenOnly) {
    // A parent of its own each run, with two folders that each hold one.
    static int runs = 0;
    // The static counter outlives the test object, so a repeat in the same process makes "Shelf 2"
    // instead of meeting the reordered "Shelf 1".
    const QString name = QStringLiteral("Shelf %1").arg(++runs);
    const QString shelf = SelectionLibrary::root() + u'/' + name;
    // Looked up on each use, because a plain QModelIndex must not be kept across changes to the
    // model.
    const auto parentRow = [&] { return SelectionLibrary::row(model(), name); };
    const auto childRow = [&](const QString &label) {
        for (int at = 0; at < model().rowCount(parentRow()); ++at) {
            const QModelIndex index = model().index(at, 0, parentRow());
            if (index.data().toString() == label)
                return index;
        }
        return QModelIndex();
    };
    const auto children = [&] {
        QStringList labels;
        for (int at = 0; at < model().rowCount(parentRow()); ++at)
            labels.append(model().index(at, 0, parentRow()).data().toString());
        return labels;
    };
    for (const char *folder : {"/Archive/Old", "/Plans/Later"})
        ASSERT_TRUE(QDir().mkpath(shelf + QString::fromUtf8(folder)));
    // Folders reach the rows one by one, so both children and the single row below each are
    // awaited before the order is read.
    ASSERT_TRUE(waitUntil([&] {
        const QModelIndex archive = childRow(QStringLiteral("Archive"));
        const QModelIndex plans = childRow(QStringLiteral("Plans"));
        return archive.isValid() && plans.isValid() && model().rowCount(archive) == 1 && model().rowCount(plans) == 1;
    }));
    outline().expand(parentRow());
    const auto parent = model().project(parentRow());
    // The starting order is read from the rows and not assumed, so the test holds whichever of the
    // two comes first.
    QStringList expected = children();
    ASSERT_EQ(expected.size(), 2);
    // The second goes first.
    const QString moved = expected.at(1);
    const std::unique_ptr<QMimeData> data(model().mimeData({childRow(moved)}));
    ASSERT_NE(data, nullptr);

    // Only among its parent's children, and only between them.
    EXPECT_FALSE(model().canDropMimeData(data.get(), Qt::MoveAction, 0, 0, {}));
    EXPECT_FALSE(model().canDropMimeData(data.get(), Qt::MoveAction, 0, 0, row("Books")));
    EXPECT_FALSE(model().canDropMimeData(data.get(), Qt::MoveAction, -1, 0, parentRow()));
    // Row 0 is the gap above the first child. If the rows were Archive, Plans, dropping Plans
    // there gives Plans, Archive.
    ASSERT_TRUE(model().dropMimeData(data.get(), Qt::MoveAction, 0, 0, parentRow()));

    expected.move(1, 0);
    EXPECT_EQ(children(), expected);
    QStringList linked;
    {
        // The tree lock covers the walk over the linked children and is released at the end of the
        // block, before the model is used again. The library's own order has to match the rows,
        // not only the stored priorities.
        const auto tree = Storage::shared().lockFolderTree();
        for (const auto &child : parent->child)
            linked.append(child->label);
    }
    EXPECT_EQ(linked, expected);
    for (int at = 0; at < expected.size(); ++at)
        EXPECT_EQ(std::make_shared<Project>(model().project(childRow(expected.at(at)))->url)->settings.priority, at)
            << expected.at(at).toStdString();
    // The moved row keeps its own children.
    EXPECT_EQ(model().rowCount(childRow(moved)), 1);
}

} // namespace
