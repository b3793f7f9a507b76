/*
 * Checks the tag rows of the sidebar in a running window: which tags a selected scope gives, how
 * their tree is built, extended and pruned, and how removing or renaming a tag rewrites the notes
 * on disk. One window and one library serve the whole suite. Tests write note texts with
 * `setText`, select folders with `choose`, act on the outline, and compare `tree`, the files and
 * the tags in memory. Some effects arrive through the event loop, so results are often awaited
 * with `waitUntil` and not read at once. `SetUp` empties the notes that tests write and rebuilds
 * the rows, which keeps the shared window usable from test to test.
 */
#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarHost.h"
#include "app/View/SidebarModel.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/SidebarSplitView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/QRTag.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"

#include <QAbstractItemModelTester>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;
using SelectionLibrary::folder;
using SelectionLibrary::note;
using SelectionLibrary::root;

namespace {

// Notes in the root (the default folder), in folders, one nested, one hidden from all notes,
// one in the trash; the texts of Edit, Rename and Prune are set by the tests.
void writeLibrary() {
    // These files have to exist before the window starts, since that is when the library is read.
    // The notes holding a bare newline are there so that `setText` finds them in the storage
    // later; it looks a note up and does not create one.
    SelectionLibrary::writeNotes({
        {"/Inbox.md", "# Inbox\n\n#home #work/alpha\n"},
        {"/Projects/Plan.md", "# Plan\n\n#work/alpha/plan and #work/beta\n"},
        {"/Projects/Sub/Deep.md", "# Deep\n\n#deep\n"},
        {"/Ideas/Garden.md", "# Garden\n\n#garden\n"},
        {"/Hidden/Private.md", "# Private\n\n#private\n"},
        {"/Trash/Old.md", "# Old\n\n#trashed\n"},
        {"/Order/Letters.md", "# Letters\n\n#b #B #a\n"},
        {"/Empty/Nothing.md", "# Nothing\n\nNo tags.\n"},
        {"/Edit/Tagged.md", "\n"},
        {"/Edit/Plain.md", "\n"},
        {"/Rename/Tree.md", "\n"},
        {"/Rename/Case.md", "\n"},
        {"/Prune/One.md", "\n"},
        {"/Prune/Two.md", "\n"},
    });
}

// Reads the file and not the note in memory, so a change that was never saved is noticed.
QString onDisk(const char *relative) {
    return QString::fromUtf8(NoteTestSupport::readAll(root() + QString::fromUtf8(relative)));
}

// The window is shared by the tests of the suite, so texts, settings, selection and open sheets
// carry over unless `SetUp` and `TearDown` reset them. The model tester belongs to the single
// test.
class SidebarTags : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UserDefaultsManagement::setShowWelcome(false);
        writeLibrary();
        // The unique pointer is released into a static raw pointer, which the suite owns from here
        // on and deletes in `TearDownTestSuite`.
        s_window = SelectionLibrary::start().release();
        // Set after the start because `folder` looks the project up in the loaded library. It
        // keeps the tag private out of the tags of all notes.
        folder("/Hidden")->settings.showInCommon = false;
    }

    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
    }

    // The texts are reset before the sidebar is restored, so the rows are built from the emptied
    // notes. The tester comes last and thus doesn't watch the rebuilding.
    void SetUp() override {
        UserDefaultsManagement::setSidebarVisibilityNotes(true);
        UserDefaultsManagement::setShowSubfolderNotes(true);
        // The notes the tests write start empty again, so no test sees another's tags.
        for (const char *written : {"/Edit/Tagged.md", "/Edit/Plain.md", "/Rename/Tree.md", "/Rename/Case.md",
                                    "/Prune/One.md", "/Prune/Two.md"})
            setText(written, "\n");
        widgets().mainEditor()->clear();
        AppTestSupport::restoreSidebar(controller());
        outline().deselectAllRows();
        // A failed assertion in `SetUp` makes the framework skip the test's body, so no test runs
        // with rows left selected from an earlier one.
        ASSERT_TRUE(waitUntil([] { return outline().selectedRowsInOrder().isEmpty(); }));
        m_tester = std::make_unique<QAbstractItemModelTester>(&model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    void TearDown() override {
        m_tester.reset();
        // A test that stopped halfway can leave its sheet open, and the window is shared.
        // Rejecting it and waiting until no alert is left keeps it from blocking the next test.
        if (currentAlert())
            currentAlert()->reject();
        EXPECT_TRUE(waitUntil([] { return !currentAlert(); }));
    }

    static ViewController &controller() { return *s_window->viewController(); }
    static MainWindowWidgets &widgets() { return hostOf<MainWindowWidgets>(controller()); }
    static QDialog *currentAlert() { return hostOf<EditorViewController>(controller()).currentAlert(); }
    static SidebarOutlineView &outline() { return *widgets().sidebarView(); }
    static SidebarModel &model() { return outline().sidebarModel(); }

    // The note's text on disk and in memory, its tags read again.
    static void setText(const char *relative, const char *text) {
        // The file is written first, because `forceReload` takes the text from disk. The code
        // blocks are found before the tags are scanned, since a "#a" inside code must not count as
        // a tag. The sidebar rows are not touched here: a test that needs them to follow calls
        // `loadAllTags` or makes a new selection.
        NoteTestSupport::writeFile(root() + QString::fromUtf8(relative), text);
        const auto written = note(relative);
        // This assertion leaves `setText` and not the calling test, which goes on with the old
        // text after the failure is recorded.
        ASSERT_TRUE(written) << relative;
        written->forceReload();
        written->cacheCodeBlocks();
        written->scanContentTags();
        // The watcher's later look at the write finds nothing newer than what was read here.
        if (const auto modified = written->getFileModifiedDate())
            written->setModifiedLocalAt(*modified);
    }

    static QModelIndex row(const QString &label) {
        const QModelIndex index = SelectionLibrary::row(model(), label);
        EXPECT_TRUE(index.isValid()) << label.toStdString();
        return index;
    }

    // Selects the rows as a click would, and waits for the list they stand for.
    static void choose(const QStringList &labels) {
        QModelIndexList rows;
        for (const QString &label : labels)
            rows.append(row(label));
        outline().selectRowIndexes(rows, false);
        // Waits for the number of selected rows only; it doesn't compare which rows they are.
        // Labels must therefore be distinct, or the count would never be reached.
        ASSERT_TRUE(waitUntil([&] { return outline().selectedRowsInOrder().size() == labels.size(); }));
    }

    // Finds a tag by its full path. For "work/alpha" the top-level row named "work" is found
    // first, then `find` is given the whole path from there. Names are compared with case, so "a"
    // and "A" are separate rows. An unknown path gives an invalid index.
    static QModelIndex tagRow(const QString &path) {
        for (int at = 0; at < model().rowCount(); ++at) {
            const QModelIndex index = model().index(at, 0);
            const auto tag = model().tag(index);
            // Folder, system and separator rows carry no tag and are passed over.
            if (!tag || tag->name != path.section(u'/', 0, 0))
                continue;
            const auto node = path.contains(u'/') ? tag->find(path) : tag;
            return node ? model().indexOf(*node) : QModelIndex();
        }
        return {};
    }

    // Every tag row as the model shows it, top-level rows in row order, each followed by what
    // lies below it.
    static QStringList tree() {
        QStringList names;
        // A `std::function` caught by reference, because the lambda calls itself for the rows
        // below. Rows without a tag are skipped together with their children, so folders never
        // appear in the result.
        const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int at = 0; at < model().rowCount(parent); ++at) {
                const QModelIndex index = model().index(at, 0, parent);
                if (const auto tag = model().tag(index)) {
                    names.append(tag->getFullName());
                    walk(index);
                }
            }
        };
        walk({});
        return names;
    }

    static QStringList sortedTags() {
        // The plain sort goes by character code, which puts capitals first: "B" comes before "a"
        // in the expected lists. This differs from the order of the rows, where case is ignored.
        QStringList tags = outline().getAllTags();
        tags.sort();
        return tags;
    }

    static QStringList selectedLabels() {
        QStringList labels;
        for (const QModelIndex &index : outline().selectedRowsInOrder())
            labels.append(index.data().toString());
        return labels;
    }

    // Waits until a dialog of this type and object name is visible. If none shows up in time, a
    // failure is recorded and null is returned, so callers assert the result before using it.
    template <typename Dialog>
    static Dialog *openSheet(const char *name) {
        // A closed sheet is deleted by the event loop, which the tests do not run.
        Dialog *sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (Dialog *each : s_window->window()->findChildren<Dialog *>(QString::fromUtf8(name))) {
                // Closed sheets may still be among the window's children under the same name, so
                // being found isn't enough: visibility picks out the one that is open.
                if (each->isVisible())
                    sheet = each;
            }
            return sheet != nullptr;
        }));
        return sheet;
    }

    // Clicks the button with exactly this text and returns only once the sheet is closed, so what
    // the answer does can be checked directly afterwards. A missing button is a failure, not a
    // silent pass.
    static void press(QDialog *sheet, const QString &text) {
        for (QAbstractButton *button : sheet->findChildren<QAbstractButton *>()) {
            if (button->text() == text) {
                // The sheet may be deleted while the wait runs, so it is watched through a guarded
                // pointer, which then turns null instead of dangling.
                const QPointer<QDialog> open(sheet);
                QTest::mouseClick(button, Qt::LeftButton);
                ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    static void show(const char *relative) {
        widgets().mainEditor()->fill(note(relative), false, true);
    }

    // Valid from `SetUpTestSuite` to `TearDownTestSuite`; the static helpers above dereference it
    // without a check.
    static MainWindowController *s_window;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

MainWindowController *SidebarTags::s_window = nullptr;

} // namespace

TEST_F(SidebarTags, TheScopeGivesTheTagsOfItsFoldersNotes) {
    // Without this the trash's tag would be missing below for the wrong reason, because its note
    // had never been loaded.
    ASSERT_TRUE(note("/Trash/Old.md")) << "the trash's notes are in the library";
    struct Case {
        const char *name;
        std::function<void()> select;
        QStringList tags;
    };
    // The cases run in order on one window, so the second has to turn the Notes row back on after
    // the first turned it off. Selecting home beside Notes doesn't narrow the tags offered: they
    // still come from all notes, without "private" and "trashed". A tag and a longer one below it,
    // such as work/alpha and work/alpha/plan, are listed separately.
    const Case cases[] = {
        {"nothing selected, Inbox first: the default folder",
         [] {
             UserDefaultsManagement::setSidebarVisibilityNotes(false);
             AppTestSupport::restoreSidebar(controller());
             outline().deselectAllRows();
         },
         {"home", "work/alpha"}},
        {"Notes with a tag: all notes, not the trash or a folder hidden from them",
         [] {
             UserDefaultsManagement::setSidebarVisibilityNotes(true);
             AppTestSupport::restoreSidebar(controller());
             choose({"Notes"});
             // Passing true adds the tag row to Notes, which stays selected.
             outline().selectRowIndexes({tagRow("home")}, true);
         },
         {"B", "a", "b", "deep", "garden", "home", "work/alpha", "work/alpha/plan", "work/beta"}},
        {"a folder with its subfolders in the filter", [] { choose({"Projects"}); },
         {"deep", "work/alpha/plan", "work/beta"}},
        {"several folders", [] { choose({"Projects", "Ideas"}); }, {"deep", "garden", "work/alpha/plan", "work/beta"}},
    };
    for (const Case &c : cases) {
        c.select();
        EXPECT_EQ(sortedTags(), c.tags) << c.name;
        // The rows shown are those tags and the paths above them.
        for (const QString &tag : c.tags)
            EXPECT_TRUE(tagRow(tag).isValid()) << c.name << " " << tag.toStdString();
    }
}

// The start-up collects every folder's tags off the main thread; the sidebar takes them in place
// of its own walk only while no note changed and the registry lists the same notes.
TEST_F(SidebarTags, CollectedTagsStandInForTheWalkUntilANoteChanges) {
    choose({"Projects"});
    const QStringList walked = sortedTags();
    // Collected here on the main thread, while no note has changed since. The result must
    // therefore equal the tags the outline finds by its own walk.
    SidebarOutlineView::CollectedTags collected = SidebarOutlineView::CollectedTags::collect(Storage::shared());
    QStringList fromCollected = outline().getAllTags(&collected);
    fromCollected.sort();
    EXPECT_EQ(fromCollected, walked);

    // No note carries this tag, so when it turns up in the next line it can only have come from
    // the collection. The folders are keyed by the address of their project.
    collected.byFolder[folder("/Projects").get()].insert(QStringLiteral("collected"));
    EXPECT_TRUE(outline().getAllTags(&collected).contains(QStringLiteral("collected")));
    // A change anywhere, here outside the scope, makes the collection stale.
    setText("/Edit/Tagged.md", "#edited\n");
    // The scope is still Projects and the edited note lies in Edit, so the right answer is
    // unchanged. The planted tag must be gone, which shows that the stale collection was passed
    // over in favour of a new walk.
    fromCollected = outline().getAllTags(&collected);
    fromCollected.sort();
    EXPECT_EQ(fromCollected, walked);
}

TEST_F(SidebarTags, RowsAreBuiltInOrderAfterTheSeparatorAndFollowAddsAndRemoves) {
    choose({"Order"});
    const auto &items = *model().sidebarItems();
    const std::optional<int> separator = outline().getTagsSeparatorPosition();
    ASSERT_TRUE(separator);
    // The position counts from zero: the rows up to and including the separator number position +
    // 1, and a, B and b make it + 4.
    ASSERT_EQ(items.size(), *separator + 4);
    // Lower-cased order, the later "b" after the equal "B".
    EXPECT_EQ(tree(), (QStringList{"a", "B", "b"}));

    QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
    outline().addTag(QStringLiteral("a/x/y"));
    // Two nodes are new, x and y, but one insertion is signalled: x goes in below a with y already
    // under it. The signal's first argument is the parent row.
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.first().at(0).value<QModelIndex>(), tagRow("a"));
    EXPECT_EQ(tree(), (QStringList{"a", "a/x", "a/x/y", "B", "b"}));

    inserted.clear();
    // Made in memory and never put into the storage; its tags alone decide what is inserted. Of a,
    // a/z, c and the repeated a, the first is there already, so two rows are new.
    auto entering = std::make_shared<Note>(QStringLiteral("entering.md"), folder("/Order"));
    entering->setTags({"a", "a/z", "c", "a"});
    outline().insertTags(entering);
    EXPECT_EQ(inserted.size(), 2) << "z below a, and c";
    EXPECT_EQ(tree(), (QStringList{"a", "a/x", "a/x/y", "a/z", "B", "b", "c"}));

    // While the sidebar is hidden the tree stays as it is.
    QSplitter &split = *widgets().sidebarSplit();
    const QList<int> sizes = split.sizes();
    // A width of zero hides the sidebar, with its space given to the other pane. The old sizes are
    // kept so that the sidebar can be shown again for the rest of the test and for the tests after
    // it.
    split.setSizes({0, sizes.at(0) + sizes.at(1)});
    ASSERT_FALSE(hostOf<SidebarHost>(controller()).isSidebarShown());
    outline().addTag(QStringLiteral("hidden"));
    outline().remove(QStringLiteral("c"));
    outline().removeTags(QStringList{"b"});
    EXPECT_EQ(tree(), (QStringList{"a", "a/x", "a/x/y", "a/z", "B", "b", "c"}));
    split.setSizes(sizes);
    ASSERT_TRUE(hostOf<SidebarHost>(controller()).isSidebarShown());

    // A folder without tags leaves no tag row.
    choose({"Empty"});
    EXPECT_TRUE(tree().isEmpty());
    // The separator itself stays when there are no tags: position + 1 rows are left, with the
    // separator as the last.
    EXPECT_EQ(model().sidebarItems()->size(), *separator + 1);
}

TEST_F(SidebarTags, PruningKeepsWhatNotesInScopeUse) {
    struct Case {
        const char *inUse;
        QStringList rows;
        QStringList pruned;
        QStringList left;
    };
    // In the first case a/b/c goes, but the climb upwards stops at a/b, which still holds a/b/d.
    // In the second, a/b is asked to go but stays because a/b/c below it is in use. In the fourth,
    // removing d/e/f takes e and d along, as nothing else hangs on them. In the last, c stays
    // although no note uses it, because c/zz is not a row and c itself was not named.
    const Case cases[] = {
        {"#a/b/d", {"a/b/c", "a/b/d"}, {"a/b/c"}, {"a", "a/b", "a/b/d"}},
        {"#a/b/c", {"a/b/c"}, {"a/b"}, {"a", "a/b", "a/b/c"}},
        {"#x/y", {"x/y"}, {"x"}, {"x", "x/y"}},
        // Given twice, and a chain that goes up to its top-level node.
        {"#k", {"c", "d/e/f", "k"}, {"c", "c", "d/e/f"}, {"k"}},
        // Paths the tree does not hold.
        {"#k", {"c", "k"}, {"q/r", "c/zz", ""}, {"c", "k"}},
    };
    setText("/Prune/One.md", "\n");
    choose({"Prune"});
    for (const Case &c : cases) {
        // The text goes in before the pruning, because the notes in scope decide what may leave.
        // One.md stays empty, so this text alone says what is in use.
        setText("/Prune/Two.md", c.inUse);
        // Passing true makes these rows replace the ones left by the case before: a/b/d from the
        // first case is gone in the second.
        outline().addTags(c.rows, true);
        outline().removeTags(c.pruned);
        EXPECT_EQ(tree(), c.left) << c.inUse << " " << c.pruned.join(u',').toStdString();
    }

    // Notes locked elsewhere: their tags are taken on that thread, the rows follow here.
    setText("/Prune/One.md", "#a #b");
    setText("/Prune/Two.md", "#a");
    outline().loadAllTags();
    ASSERT_EQ(tree(), (QStringList{"a", "b"}));
    const auto one = note("/Prune/One.md");
    // Joining makes sure the other thread has finished, so the emptied tags can be read at once.
    // The rows change when the main thread next handles its events, which `waitUntil` lets it do.
    // Only b leaves, since Two.md still has a.
    std::thread([&] { outline().hideTags({one}); }).join();
    EXPECT_TRUE(one->tags().isEmpty());
    EXPECT_EQ(tree(), (QStringList{"a", "b"})) << "the tree waits for the main thread";
    EXPECT_TRUE(waitUntil([] { return tree() == QStringList{"a"}; })) << tree().join(u',').toStdString();

    // The reverse: the note's tags are back when the thread ends, and b returns to the tree once
    // the main thread has run.
    std::thread([&] { outline().showTags({one}); }).join();
    EXPECT_EQ(one->tags(), (QStringList{"a", "b"}));
    EXPECT_TRUE(waitUntil([] { return tree() == QStringList{"a", "b"}; })) << tree().join(u',').toStdString();
}

TEST_F(SidebarTags, SelectingAPathExpandsItBesideTheSelectedFolders) {
    choose({"Projects", "Ideas"});
    show("/Projects/Plan.md");
    // An expanded earlier sibling moves the rows below it.
    outline().expand(tagRow("work"));
    outline().expand(tagRow("work/alpha"));
    outline().collapse(tagRow("work"));
    // Empty parts of a path are dropped, so a doubled, leading or trailing slash leads to the same
    // row as "work/beta".
    for (const char *path : {"work/beta", "work//beta", "/work/beta/"}) {
        outline().select(QString::fromUtf8(path));
        // Ideas comes before Projects although they were chosen the other way round, because the
        // labels are read in row order. The tag joins the folders and doesn't replace them.
        ASSERT_TRUE(waitUntil([] { return selectedLabels() == QStringList{"Ideas", "Projects", "beta"}; }))
            << path << " " << selectedLabels().join(u',').toStdString();
        EXPECT_TRUE(outline().isExpanded(tagRow("work"))) << path;
        EXPECT_EQ(outline().getSidebarTags(), QStringList{"work/beta"}) << path;
        // The list was built for the tag, with the editor's note selected again.
        EXPECT_EQ(widgets().noteListView()->getNoteList(), QList{note("/Projects/Plan.md")}) << path;
        EXPECT_TRUE(waitUntil([] { return widgets().noteListView()->getSelectedNote() == note("/Projects/Plan.md"); }))
            << path;
    }

    // A first part that is no top-level tag adds the first row.
    outline().select(QStringLiteral("absent/path"));
    EXPECT_TRUE(waitUntil([] { return selectedLabels() == QStringList{"Notes", "Ideas", "Projects"}; }))
        << selectedLabels().join(u',').toStdString();
}

TEST_F(SidebarTags, RemovingDeletesTheMarksOfTheSelectedTagsFromTheListedNotes) {
    const char *text = "x #a/b y #a z #c\n\n#A/b and #ab and a#a\n\n```\n#a in code\n```\n\n    #a indented\n";
    // Holds marks that must go and near misses that must stay: #ab is a longer tag, a#a has its
    // mark inside a word, and two marks stand in a fenced and an indented code block.
    setText("/Edit/Tagged.md", text);
    setText("/Edit/Plain.md", "No tags here.\n");
    // Two days back, so that a rewrite of the untagged note would show even in a comparison by
    // whole seconds.
    const QDateTime past = QDateTime::currentDateTime().addDays(-2);
    {
        // Qt needs the file open to set its time, and ReadWrite doesn't truncate it. The block
        // closes the file before the test goes on.
        QFile plain(root() + QStringLiteral("/Edit/Plain.md"));
        ASSERT_TRUE(plain.open(QIODevice::ReadWrite));
        ASSERT_TRUE(plain.setFileTime(past, QFileDevice::FileModificationTime));
    }
    choose({"Edit"});
    ASSERT_EQ(tree(), (QStringList{"A", "A/b", "a", "a/b", "ab", "c"}));
    outline().selectRowIndexes({tagRow("a"), tagRow("c")}, false);
    ASSERT_TRUE(waitUntil([] { return outline().getSidebarTags() == QStringList{"a", "c"}; }));
    show("/Edit/Tagged.md");

    // Cancel changes nothing but gives the sidebar the focus.
    widgets().searchTextField()->setFocus();
    // The cast picks the overload that asks first. The other one takes a list of paths and changes
    // the rows without a question.
    outline().removeTags(static_cast<QAction *>(nullptr));
    QMessageBox *sheet = openSheet<QMessageBox>("removeTagsSheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->text(), QStringLiteral("Remove Tags"));
    EXPECT_EQ(sheet->informativeText(),
              QStringLiteral("Are you really want to remove 2 tag(s)? This action can not be undone."));
    EXPECT_EQ(currentAlert(), sheet);
    press(sheet, QStringLiteral("Cancel"));
    EXPECT_FALSE(currentAlert());
    EXPECT_EQ(s_window->window()->focusWidget(), &outline());
    EXPECT_EQ(onDisk("/Edit/Tagged.md"), QString::fromUtf8(text));
    EXPECT_EQ(tree().size(), 6);

    outline().removeTags(static_cast<QAction *>(nullptr));
    sheet = openSheet<QMessageBox>("removeTagsSheet");
    ASSERT_TRUE(sheet);
    press(sheet, QStringLiteral("Remove"));
    // Every spelling and what stands below goes whole; longer tags, words and code stay.
    EXPECT_EQ(onDisk("/Edit/Tagged.md"),
              QStringLiteral("x  y  z \n\n and #ab and a#a\n\n```\n#a in code\n```\n\n    #a indented\n"));
    EXPECT_EQ(note("/Edit/Tagged.md")->tags(), QStringList{"ab"});
    EXPECT_EQ(tree(), QStringList{"ab"});
    EXPECT_FALSE(widgets().mainEditor()->note);
    // An unchanged time shows that the note without the tags was not written again, although it
    // was listed too.
    EXPECT_EQ(QFileInfo(root() + QStringLiteral("/Edit/Plain.md")).lastModified().toSecsSinceEpoch(),
              past.toSecsSinceEpoch());
    EXPECT_EQ(s_window->window()->focusWidget(), &outline());
}

TEST_F(SidebarTags, RenamingRewritesTheTagAndWhatLiesBelowIt) {
    // Renaming a/b to x turns #a/b into #x and carries #a/b/c along as #x/c. #a/c lies beside a/b
    // and not below it, so it stays, as does the mark inside the code span.
    const char *before = "#a/b here, #a/b/c there, #a/c too\n\n`#a/b` code\n";
    const QString after = QStringLiteral("#x here, #x/c there, #a/c too\n\n`#a/b` code\n");
    setText("/Rename/Case.md", "#WORK and #Work\n");

    // Through the sheet: prefilled with the path, white space taken out of the answer.
    setText("/Rename/Tree.md", before);
    choose({"Rename"});
    outline().select(QStringLiteral("a/b"));
    ASSERT_TRUE(waitUntil([] { return outline().getSidebarTags() == QStringList{"a/b"}; }));
    show("/Rename/Tree.md");
    outline().renameTag(nullptr);
    auto *sheet = openSheet<QInputDialog>("renameTagsSheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Rename Tags"));
    EXPECT_EQ(sheet->labelText(), QStringLiteral("Please enter tag name:"));
    EXPECT_EQ(sheet->textValue(), QStringLiteral("a/b"));
    EXPECT_EQ(currentAlert(), sheet);
    // The selection of the new tag empties the editor afterwards: what it showed is recorded.
    QStringList shown;
    // The lambda writes to a local list, so the connection is cut as soon as the sheet has been
    // answered; later changes to the editor would only add noise.
    const auto recording = QObject::connect(widgets().mainEditor(), &QTextEdit::textChanged,
                                            [&] { shown.append(widgets().mainEditor()->toPlainText()); });
    sheet->setTextValue(QStringLiteral(" x\t"));
    press(sheet, QStringLiteral("OK"));
    QObject::disconnect(recording);
    EXPECT_FALSE(currentAlert());
    EXPECT_EQ(onDisk("/Rename/Tree.md"), after);
    EXPECT_EQ(note("/Rename/Tree.md")->tags(), (QStringList{"x", "x/c", "a/c"}));
    // The siblings below the old top-level node come back; the new node is selected.
    EXPECT_EQ(tree(), (QStringList{"a", "a/c", "WORK", "Work", "x", "x/c"}));
    EXPECT_EQ(outline().getSidebarTags(), QStringList{"x"});
    // The open editor showed the new marks, so a save would have kept them.
    EXPECT_TRUE(shown.contains(after)) << shown.join(u'|').toStdString();

    // "#x" and "x" give the same; Cancel leaves the notes alone.
    setText("/Rename/Tree.md", before);
    // `setText` put the old marks back into the note but not into the rows, so the rows are loaded
    // again before a/b can be selected.
    outline().loadAllTags();
    outline().select(QStringLiteral("a/b"));
    ASSERT_TRUE(waitUntil([] { return outline().getSidebarTags() == QStringList{"a/b"}; }));
    outline().renameTag(nullptr);
    sheet = openSheet<QInputDialog>("renameTagsSheet");
    ASSERT_TRUE(sheet);
    press(sheet, QStringLiteral("Cancel"));
    EXPECT_EQ(onDisk("/Rename/Tree.md"), QString::fromUtf8(before));
    // Calls the rename without the sheet. The optional may be dereferenced because the wait above
    // made sure that a tag is selected.
    outline().rename(*outline().getRawSidebarTags(), QStringLiteral("#x"));
    EXPECT_EQ(onDisk("/Rename/Tree.md"), after);
    EXPECT_EQ(tree(), (QStringList{"a", "a/c", "WORK", "Work", "x", "x/c"}));

    // A case-only rename rewrites every spelling, and leaves one row.
    outline().select(QStringLiteral("Work"));
    ASSERT_TRUE(waitUntil([] { return outline().getSidebarTags() == QStringList{"Work"}; }));
    outline().rename(*outline().getRawSidebarTags(), QStringLiteral("work"));
    EXPECT_EQ(onDisk("/Rename/Case.md"), QStringLiteral("#work and #work\n"));
    EXPECT_EQ(tree(), (QStringList{"a", "a/c", "work", "x", "x/c"}));
    EXPECT_EQ(outline().getSidebarTags(), QStringList{"work"});
}

TEST_F(SidebarTags, AnEmptyNameIsRefusedAndDeletingARootLeavesTheNotes) {
    const char *text = "#a/b and #a/c\n";
    setText("/Rename/Tree.md", text);
    setText("/Rename/Case.md", "\n");
    choose({"Rename"});
    outline().select(QStringLiteral("a/b"));
    ASSERT_TRUE(waitUntil([] { return outline().getSidebarTags() == QStringList{"a/b"}; }));
    // Without the "#" and the slashes nothing is left of these names. After a refusal the notes,
    // the rows and the selected tag are as before, which is why the loop can go on without
    // selecting a/b again.
    for (const char *name : {"", "#", "#/", "/"}) {
        outline().rename(*outline().getRawSidebarTags(), QString::fromUtf8(name));
        auto *alert = openSheet<QMessageBox>("tagNameAlert");
        ASSERT_TRUE(alert) << name;
        EXPECT_EQ(alert->text(), QStringLiteral("Please enter a tag name.")) << name;
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        press(alert, QStringLiteral("OK"));
        EXPECT_EQ(onDisk("/Rename/Tree.md"), QString::fromUtf8(text)) << name;
        EXPECT_EQ(tree(), (QStringList{"a", "a/b", "a/c"})) << name;
    }

    // Although the path names a/c, the whole top-level node a goes from the sidebar, a/b with it.
    // The file and the note's tags stay, so this changes what is shown and not the notes.
    outline().deleteRoot(QStringLiteral("a/c"));
    EXPECT_TRUE(tree().isEmpty());
    EXPECT_EQ(onDisk("/Rename/Tree.md"), QString::fromUtf8(text));
    EXPECT_EQ(note("/Rename/Tree.md")->tags(), (QStringList{"a/b", "a/c"}));
}

TEST_F(SidebarTags, Screenshot) {
    choose({"Projects"});
    outline().select(QStringLiteral("work/alpha/plan"));
    ASSERT_TRUE(waitUntil([] { return outline().getSidebarTags() == QStringList{"work/alpha/plan"}; }));
    ASSERT_EQ(outline().getSidebarTags(), QStringList{"work/alpha/plan"});
    // Does nothing when the directory is there already, and makes it with its parents when it
    // isn't; `save` would fail without it.
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    // The first pane of the splitter holds the sidebar; `grab` renders that widget and its
    // children alone, not the whole window.
    QWidget *pane = widgets().sidebarSplit()->widget(0);
    EXPECT_TRUE(pane->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/tags.png")));
}
