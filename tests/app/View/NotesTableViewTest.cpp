/*
 * Tests the note list on its own, without the main window: its answers to queries, row heights,
 * layout in batches, single-row updates and the painted colours. The helpers create folders and
 * notes, some with real files and some whose files do not exist, and TestNoteList supplies the
 * selected folder in place of a sidebar. A test usually calls setNoteList() and then reloadData(),
 * which makes the rows take up the current settings. Notes are read on workers, so results of a
 * load or a row reload are awaited while the event loop runs. The settings belong to the process,
 * and the fixture removes the changed ones after each test.
 */
#include "app/View/NoteCellLayout.h"
#include "app/View/NoteCellView.h"
#include "app/View/NotesTableView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using AppTestSupport::waitUntil;

namespace {

// The list with the sidebar's selected folder given by the test.
class TestNoteList : public NotesTableView {
public:
    // Null until a test sets it, which stands for no selected folder; no row then counts as being
    // in it.
    std::shared_ptr<Project> selected;

protected:
    std::shared_ptr<Project> selectedFolder() const override { return selected; }
};

// A folder of the library whose notes take their title from the first line.
std::shared_ptr<Project> titledFolder() {
    auto folder = NoteTestSupport::registeredFolder();
    folder->settings.firstLineAsTitle = true;
    return folder;
}

QString pathIn(const std::shared_ptr<Project> &folder, const QString &name) {
    return folder->url.toLocalFile() + u'/' + name;
}

// A note file, and a note for it: loaded unless `load` is false.
std::shared_ptr<Note> noteFile(const std::shared_ptr<Project> &folder, const QString &name, const QByteArray &text,
                               bool load = true) {
    // The file is written before the note is made, so that loading finds its text.
    NoteTestSupport::writeFile(pathIn(folder, name), text);
    auto note = std::make_shared<Note>(QUrl::fromLocalFile(pathIn(folder, name)), folder);
    if (load)
        note->load(true);
    return note;
}

// An image beside the notes, for the notes that link "i/a.png".
void writeImage(const std::shared_ptr<Project> &folder) {
    // The subfolder has to exist first, because QImage::save() creates no directories.
    QDir().mkpath(pathIn(folder, QStringLiteral("i")));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(pathIn(folder, QStringLiteral("i/a.png"))));
}

// `count` notes of a registered folder whose files were never read.
QList<std::shared_ptr<Note>> unreadNotes(int count) {
    const auto folder = NoteTestSupport::registeredFolder();
    QList<std::shared_ptr<Note>> notes;
    // No file is written at all, just URLs are made up, so a list of these notes has to manage its
    // layout without reading anything.
    for (int number = 0; number < count; ++number)
        notes.append(std::make_shared<Note>(QUrl::fromLocalFile(pathIn(folder, QStringLiteral("n%1.md").arg(number))),
                                            folder));
    return notes;
}

int heightOf(const NotesTableView &list, int row) {
    // For a row that is not laid out yet visualRect() is empty, so this gives 0 and not a guess at
    // the height.
    return list.visualRect(list.model()->index(row, 0)).height();
}

// Settings the tests change go back to their defaults.
class NotesTableViewTest : public testing::Test {
protected:
    void TearDown() override {
        // The keys are removed instead of being set to known values, so the defaults in
        // UserDefaultsManagement apply again and need not be repeated here.
        for (const char *key : {"cellSpacing", "hideDate", "hidePreview", "isUseHorizontalMode", "previewFontSize",
                                "showSubfolderNotes", "cellFrameOriginY", "hidePreviewImages"})
            UserDefaultsManagement::shared().remove(QString::fromLatin1(key));
    }
};

} // namespace

TEST_F(NotesTableViewTest, QueriesOnAnEmptyListAndByIdentity) {
    TestNoteList list;
    // In fatal mode the tester ends the run as soon as a signal or an index breaks the rules for
    // Qt models, so every reset and change below is checked along the way.
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);

    EXPECT_EQ(list.countNotes(), 0);
    EXPECT_EQ(list.getNote(0), nullptr);
    EXPECT_FALSE(list.getSelectedNotes());
    EXPECT_EQ(list.getSelectedNote(), nullptr);
    EXPECT_EQ(list.countVisiblePinned(), 0);
    list.refreshVisibleHeaders();
    const auto folder = titledFolder();
    const auto stray = noteFile(folder, QStringLiteral("Stray.md"), "Stray\n");
    // The note is in no row, so neither call may announce a change. reloadRow() still has the note
    // read, which is why the test waits for the parsing before it counts.
    list.reloadDate(stray);
    list.reloadRow(stray);
    ASSERT_TRUE(waitUntil([&] { return stray->isParsed(); }));
    AppTestSupport::idleFor(50);
    EXPECT_EQ(changed.count(), 0);
    // A row past the end: the spacing and the title's band.
    EXPECT_EQ(list.cellView().rowHeight(nullptr), UserDefaultsManagement::cellSpacing() + 21);

    const auto first = noteFile(folder, QStringLiteral("First.md"), "First\n");
    const auto second = noteFile(folder, QStringLiteral("Second.md"), "Second\n");
    const auto third = noteFile(folder, QStringLiteral("Third.md"), "Third\n");
    second->setIsPinned(true);
    third->setIsPinned(true);
    list.setNoteList({first, second, third});
    list.reloadData();
    EXPECT_EQ(list.countVisiblePinned(), 2);
    EXPECT_EQ(list.getIndex(third), 2);
    // Another object for the same file is not the listed note.
    const auto twin = std::make_shared<Note>(third->url(), folder);
    // Notes are matched by object, not by URL, so an equal path is not enough to find a row.
    EXPECT_FALSE(list.getIndex(twin));

    EXPECT_FALSE(list.getSelectedNotes());
    list.selectRowIndexes({2, 0}, false);
    // The rows were given as 2, 0 but come back in list order. The single selected note is that of
    // row 2, not that of the topmost selected row.
    EXPECT_EQ(*list.getSelectedNotes(), (QList<std::shared_ptr<Note>>{first, third}));
    EXPECT_EQ(list.getSelectedNote(), third);
    list.deselectNotes();
    EXPECT_FALSE(list.getSelectedNotes());

    list.clean();
    EXPECT_EQ(list.countNotes(), 0);
}

TEST_F(NotesTableViewTest, AResetOverUnloadedNotesMeasuresEachRowOnceItsNoteIsLoaded) {
    const auto folder = titledFolder();
    writeImage(folder);
    for (int number = 0; number < 6; ++number) {
        // Notes 0, 2 and 4 get an image and the other three do not, so both row heights occur in
        // one list.
        QByteArray text = "Note " + QByteArray::number(number) + "\n\nSome words.\n";
        if (number % 2 == 0)
            text += "![a](i/a.png)\n";
        NoteTestSupport::writeFile(pathIn(folder, QStringLiteral("Note %1.md").arg(number)), text);
    }
    const QList<std::shared_ptr<Note>> notes = folder->loadNotes(false);
    ASSERT_EQ(notes.size(), 6);

    TestNoteList list;
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // High enough for all six rows: 6 × 54 = 324 before loading and 3 × 112 + 3 × 54 = 498 after
    // it. No row stays unloaded for being out of view.
    list.resize(320, 700);
    list.show();
    list.setNoteList(notes);
    list.reloadData();
    // Laid out and drawn: nothing was read on the way, every row has the base height.
    const QImage before = list.grab().toImage();
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(heightOf(list, row), 54) << row;
        EXPECT_FALSE(notes.at(row)->isLoaded()) << row;
    }

    // Loaded on workers, then each row is measured again.
    ASSERT_TRUE(waitUntil([&] {
        // The workers finish in no fixed order, so the condition goes over all rows again until
        // every one is loaded, has its final height and shows its title.
        for (int row = 0; row < 6; ++row) {
            const std::shared_ptr<Note> note = list.getNote(row);
            // A missing list of images and an empty one both mean a row without an image, 54 high;
            // any image makes it 112.
            const auto images = note->imageUrl();
            if (!note->isLoaded() || heightOf(list, row) != (images && !images->isEmpty() ? 112 : 54)
                || list.model()->index(row, 0).data().toString() != note->title())
                return false;
        }
        return true;
    }));
    // The wait above takes the expected height from the note itself, so it would also pass if no
    // image had been found. The fixed count of 3 rules that out.
    int tall = 0;
    for (int row = 0; row < 6; ++row)
        tall += heightOf(list, row) == 112;
    EXPECT_EQ(tall, 3);
}

TEST_F(NotesTableViewTest, ALongListLaidOutInBatchesStillScrollsAndMovesToItsEnd) {
    const QList<std::shared_ptr<Note>> notes = unreadNotes(2000);
    TestNoteList list;
    list.resize(320, 500);
    list.show();
    // Right after a reset, before the batches have reached the rows.
    list.setNoteList(notes);
    const QModelIndex far = list.model()->index(1800, 0);
    // Row 1800 is far beyond what has been laid out so far, so the scroll itself must see to the
    // rows up to it before it can place them.
    list.scrollTo(far);
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(far))) << list.visualRect(far).y();

    // Setting the list again discards the layout, so the End key also starts from rows that are
    // not laid out.
    list.setNoteList(notes);
    list.setFocus();
    list.setCurrentIndex(list.model()->index(0, 0));
    QTest::keyClick(&list, Qt::Key_End);
    const QModelIndex last = list.model()->index(1999, 0);
    EXPECT_EQ(list.currentIndex(), last);
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(last)));
    // Back at the top, one step down must lead to row 1, which shows that moving by single rows
    // still works after the jump.
    QTest::keyClick(&list, Qt::Key_Home);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentIndex().row(), 1);
}

TEST_F(NotesTableViewTest, AScrollRightAfterAResetLandsWhereAFullLayoutWould) {
    const QList<std::shared_ptr<Note>> notes = unreadNotes(3000);
    TestNoteList list;
    list.resize(320, 500);
    list.show();
    const auto scrolledTo = [&](int row, QAbstractItemView::ScrollHint hint, bool laidOutFirst) {
        // Emptying the list and setting the bar to 0 keeps the position of one run from
        // influencing the next, above all with EnsureVisible, whose result depends on where the
        // view stands.
        list.setNoteList({});
        list.verticalScrollBar()->setValue(0);
        list.setNoteList(notes);
        if (laidOutFirst)
            list.finishItemsLayout();
        list.scrollTo(list.model()->index(row, 0), hint);
        return list.verticalScrollBar()->value();
    };
    // Near the top, far down, and in the last page, where a scroll to the top is held back by
    // the list's end.
    for (const int row : {3, 1700, 2990}) {
        for (const auto hint : {QAbstractItemView::EnsureVisible, QAbstractItemView::PositionAtTop,
                                QAbstractItemView::PositionAtCenter, QAbstractItemView::PositionAtBottom}) {
            // The position after a complete layout is the reference; the same scroll right after a
            // reset must give the same value of the scroll bar.
            const int full = scrolledTo(row, hint, true);
            EXPECT_EQ(scrolledTo(row, hint, false), full) << "row " << row << ", hint " << hint;
        }
    }
    // The rows past the ones laid out for the scroll follow in batches.
    const QModelIndex last = list.model()->index(2999, 0);
    // A height above 0 means that a batch has reached the last row; waiting keeps the event loop
    // running, which the batches need.
    EXPECT_TRUE(waitUntil([&] { return list.visualRect(last).height() > 0; }));
}

TEST_F(NotesTableViewTest, ReloadRowRedrawsOnlyThatRowWithItsNewTitleAndHeight) {
    const auto folder = titledFolder();
    writeImage(folder);
    QList<std::shared_ptr<Note>> notes;
    for (int number = 0; number < 4; ++number)
        notes.append(noteFile(folder, QStringLiteral("Row %1.md").arg(number), "Row " + QByteArray::number(number) + "\n\nText\n"));
    TestNoteList list;
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.resize(320, 400);
    list.show();
    list.setNoteList(notes);
    list.reloadData();
    ASSERT_EQ(heightOf(list, 2), 54);

    // The spies are created after the first load, so they count just what follows. The one for
    // resets shows that a single row is updated without rebuilding the list.
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);
    const std::shared_ptr<Note> edited = notes.at(2);
    // The new text changes everything the row depends on: the title loses its markdown, and the
    // attachment raises the height from 54 to 112.
    AttributedString text(QStringLiteral("## **Renamed** row\n\nNew text "));
    text.append(makeAttachmentString(QUrl::fromLocalFile(pathIn(folder, QStringLiteral("i/a.png"))), QStringLiteral("a"),
                                     QStringLiteral("i/a.png")));
    edited->setContent(text);
    list.reloadRow(edited);
    // Read on a worker into a value: the note and its row keep the old data until the main
    // thread sets the new in one step.
    EXPECT_EQ(edited->title(), QStringLiteral("Row 2"));
    ASSERT_TRUE(waitUntil([&] { return changed.count() > 0; }));
    // The wait above ends at the first signal. The extra 50 ms would let a second one arrive,
    // which the exact count then catches.
    AppTestSupport::idleFor(50);
    ASSERT_EQ(changed.count(), 1);
    // The first two arguments of dataChanged are the first and the last changed index; both in row
    // 2 means that no other row was reported.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 2);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(list.model()->index(2, 0).data().toString(), QStringLiteral("Renamed row"));
    EXPECT_EQ(heightOf(list, 2), 112);
    EXPECT_EQ(heightOf(list, 1), 54);

    // A note the list does not show only has its data read again.
    const auto unlisted = noteFile(folder, QStringLiteral("Elsewhere.md"), "Elsewhere\n");
    unlisted->setContent(AttributedString(QStringLiteral("Moved on\n")));
    list.reloadRow(unlisted);
    ASSERT_TRUE(waitUntil([&] { return unlisted->title() == QStringLiteral("Moved on"); }));
    AppTestSupport::idleFor(50);
    // Still the one signal from before: the title of the unlisted note was renewed without the
    // model reporting any row.
    EXPECT_EQ(changed.count(), 1);

    // The date alone, of that row alone.
    list.reloadDate(notes.at(1));
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 2; }));
    EXPECT_EQ(changed.at(1).at(0).value<QModelIndex>().row(), 1);
    // The third argument lists the changed roles. With the date role alone, nothing tells the view
    // that title or preview changed.
    EXPECT_EQ(changed.at(1).at(2).value<QList<int>>(), QList<int>{NoteListModel::DateRole});
}

TEST_F(NotesTableViewTest, RowsFollowTheSettingsAtEachStylingPass) {
    const auto folder = titledFolder();
    const auto note = noteFile(folder, QStringLiteral("Styled.md"), "Styled\n\nA preview\n");
    note->setModifiedLocalAt(QDateTime::currentDateTime());
    TestNoteList list;
    list.resize(320, 300);
    list.show();
    list.setNoteList({note});
    list.reloadData();
    NoteCellView &cell = list.cellView();
    const int lineHeight = NoteCellLayout::lineHeight(cell.previewFont());
    // 33 is the default spacing; with the 21 of the title's band it gives the usual row height of
    // 54. The expected lines and margin come from the same function, so the test does not depend
    // on the font in use.
    const auto style = NoteCellLayout::previewStyle(33, lineHeight, false, false);
    EXPECT_EQ(cell.previewLines(), style.lines);
    EXPECT_EQ(cell.topMargin(), *style.margin);
    EXPECT_EQ(UserDefaultsManagement::cellViewFrameOriginY(), *style.margin);
    EXPECT_FALSE(list.model()->index(0, 0).data(NoteListModel::DateRole).toString().isEmpty());

    // A negative spacing: one line, margins and the stored margin as they were.
    UserDefaultsManagement::setCellViewFrameOriginY(77);
    // 77 is a marker. If it is still stored after the pass, the pass has written no margin of its
    // own.
    UserDefaultsManagement::setCellSpacing(-4);
    list.reloadData();
    EXPECT_EQ(cell.previewLines(), 1);
    EXPECT_EQ(cell.topMargin(), *style.margin);
    EXPECT_EQ(UserDefaultsManagement::cellViewFrameOriginY(), 77);
    // The row height follows the spacing even below zero: -4 + 21 = 17.
    EXPECT_EQ(heightOf(list, 0), 17);

    // A mistyped spacing reads as its default.
    UserDefaultsManagement::shared().setValue(QStringLiteral("cellSpacing"), QStringLiteral("wide"));
    // The stored value is now a text where a number is expected, so the default of 33 counts and
    // the row is 33 + 21 = 54 high again.
    list.reloadData();
    EXPECT_EQ(heightOf(list, 0), 54);

    // No font can be made without a size: the preview stays as it was.
    const QFont font = cell.previewFont();
    UserDefaultsManagement::setPreviewFontSize(0);
    list.reloadData();
    // With size 0 the pass must leave the font and the number of lines alone, and not fall back to
    // some other font.
    EXPECT_EQ(cell.previewFont(), font);
    EXPECT_EQ(cell.previewLines(), style.lines);
    // A valid size has to be back before the next passes, which would otherwise keep testing the
    // case without a font.
    UserDefaultsManagement::setPreviewFontSize(11);

    UserDefaultsManagement::setHidePreview(true);
    list.reloadData();
    // Hiding the preview leaves no lines, and the margin takes the fixed value 16 in place of one
    // worked out from the font.
    EXPECT_EQ(cell.previewLines(), 0);
    EXPECT_EQ(cell.topMargin(), 16);
    UserDefaultsManagement::setHidePreview(false);

    UserDefaultsManagement::setHideDate(true);
    list.reloadData();
    EXPECT_TRUE(list.model()->index(0, 0).data(NoteListModel::DateRole).toString().isEmpty());
    UserDefaultsManagement::setHideDate(false);

    // The horizontal layout sets the spacing to 0: title rows only.
    UserDefaultsManagement::setHorizontalOrientation(true);
    // With a spacing of 0 just the title's band is left: 0 + 21 = 21.
    list.reloadData();
    EXPECT_EQ(cell.previewLines(), 0);
    EXPECT_EQ(heightOf(list, 0), 21);
    // This ends the horizontal layout for the process; the spacing it changed returns to its
    // default when TearDown removes the key.
    UserDefaultsManagement::setHorizontalOrientation(false);
}

TEST_F(NotesTableViewTest, TitleWithoutMarkdownAndFolderSymbolForTheSelectedFolderOnly) {
    const auto folder = titledFolder();
    const auto other = titledFolder();
    const auto here = noteFile(folder, QStringLiteral("Here.md"), "# **Bold** title\n\n> quoted `code`\n");
    const auto there = noteFile(other, QStringLiteral("There.md"), "There\n\nText\n");
    // Without a title the row shows nothing, whatever the text holds.
    const auto untitled = noteFile(folder, QStringLiteral("Untitled.md"), "Body\n");
    // The preview is filled in by hand while the title is empty. That the row shows no preview is
    // thus due to the missing title, not to missing text.
    untitled->setTitle(QString());
    untitled->setPreview(QStringLiteral("Still some text"));

    TestNoteList list;
    list.resize(320, 300);
    list.show();
    list.setNoteList({here, there, untitled});
    list.reloadData();
    const QAbstractItemModel &model = *list.model();
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Bold title"));
    EXPECT_EQ(model.index(0, 0).data(NoteListModel::PreviewRole).toString(), QStringLiteral("quoted code"));
    EXPECT_EQ(model.index(2, 0).data().toString(), QString());
    EXPECT_EQ(model.index(2, 0).data(NoteListModel::PreviewRole).toString(), QString());
    // No folder is selected yet, so no symbol is due even though the note lies in a folder.
    EXPECT_FALSE(model.index(0, 0).data(NoteListModel::InSelectedFolderRole).toBool());

    list.selected = folder;
    // Refreshing the visible rows is enough for them to ask for the selected folder again; the
    // notes need no reload.
    list.refreshVisibleHeaders();
    EXPECT_TRUE(model.index(0, 0).data(NoteListModel::InSelectedFolderRole).toBool());
    EXPECT_FALSE(model.index(1, 0).data(NoteListModel::InSelectedFolderRole).toBool());

    UserDefaultsManagement::setShowSubfolderNotes(false);
    list.refreshVisibleHeaders();
    // The selected folder is the same as before; with notes of subfolders hidden, the role is
    // false even for a note in that folder.
    EXPECT_FALSE(model.index(0, 0).data(NoteListModel::InSelectedFolderRole).toBool());
}

TEST_F(NotesTableViewTest, SymbolsTakeTheAccentOrTheSelectionColour) {
    const auto folder = titledFolder();
    const auto pinned = noteFile(folder, QStringLiteral("Pinned.md"), "Pinned\n\nPreview text\n");
    pinned->setIsPinned(true);
    const auto plain = noteFile(folder, QStringLiteral("Plain.md"), "Plain\n\nPreview text\n");
    TestNoteList list;
    list.selected = folder;
    list.resize(320, 300);
    list.show();
    // The expected colours come from the palette's active group, which applies while the window is
    // active.
    QApplication::setActiveWindow(&list);
    list.setNoteList({pinned, plain});
    list.reloadData();
    NoteCellView &cell = list.cellView();

    const QPalette palette = list.palette();
    const QRect first = list.visualRect(list.model()->index(0, 0));
    const QRect second = list.visualRect(list.model()->index(1, 0));
    // The badge's place is computed from the current top margin, so the test reads the right pixel
    // whatever the margin is.
    const QPointF badge = NoteCellLayout::badgeRect(cell.topMargin(), NoteCellLayout::badgeSymbolSize).center();
    // The folder symbol's middle, on the first preview line.
    const QFontMetricsF metrics(cell.previewFont());
    // The symbol is sized by the capitals of the preview font and ends one pixel below the
    // baseline. With a cap height of 8 it is 10 high, and its middle lies 4 above the baseline.
    const qreal symbolHeight = metrics.capHeight() + 2;
    const QPointF folderSymbol(NoteCellLayout::textLeft + symbolHeight * 0.6,
                               NoteCellLayout::previewTop(cell.topMargin()) + metrics.ascent() + 1 - symbolHeight / 2);
    const auto pixel = [&](const QRect &row, const QPointF &at) {
        // A new picture is taken at every call, so the colour is that of the present selection.
        // Positions are logical while the image has device pixels: at a ratio of 2, point (10, 7)
        // is read at (20, 14).
        const QImage image = list.viewport()->grab().toImage();
        return image.pixelColor((row.topLeft() + at).toPoint() * image.devicePixelRatio());
    };

    EXPECT_EQ(pixel(first, badge), palette.color(QPalette::Active, QPalette::Highlight));
    // The second note is not pinned, so the same place in its row shows plain background.
    EXPECT_EQ(pixel(second, badge), palette.color(QPalette::Active, QPalette::Base));
    // The exact colour of the idle symbol is left open: it must differ from the background here
    // and come back unchanged after the deselection.
    const QColor idle = pixel(first, folderSymbol);
    EXPECT_NE(idle, palette.color(QPalette::Active, QPalette::Base));

    list.selectRowIndexes({0}, false);
    const QColor onSelection = palette.color(QPalette::Active, QPalette::HighlightedText);
    // On a selected row both symbols switch to the text colour of the selection, since the accent
    // colour would vanish against a background of the same colour.
    EXPECT_EQ(pixel(first, badge), onSelection);
    EXPECT_EQ(pixel(first, folderSymbol), onSelection);
    list.deselectNotes();
    EXPECT_EQ(pixel(first, folderSymbol), idle);
}

TEST_F(NotesTableViewTest, Screenshot) {
    const auto selected = titledFolder();
    const auto other = titledFolder();
    // All dates are counted from one moment, so the five rows show ages from today to 400 days
    // back.
    const QDateTime now = QDateTime::currentDateTime();
    const auto pinned = noteFile(other, QStringLiteral("Pinned.md"),
                                 "# Week **plan**\n\n- [ ] call the *plumber* before ~~Friday~~ Thursday\n");
    pinned->setIsPinned(true);
    pinned->setModifiedLocalAt(now);
    const auto locked = noteFile(other, QStringLiteral("Bank details.etp"), "");
    // The container is set by hand, so an empty file is enough for a row in the look of an
    // encrypted note.
    locked->setContainer(NoteContainer::encryptedTextPack);
    locked->setModifiedLocalAt(now.addDays(-3));
    const auto published = noteFile(other, QStringLiteral("Recipe.md"),
                                    "## Lemon `tart`\n\n| flour | 200 g |\n|---|---|\n| butter | 100 g |\n");
    published->setApiId(QStringLiteral("r1"));
    published->setModifiedLocalAt(now.addDays(-9));
    const auto inFolder = noteFile(selected, QStringLiteral("Reading.md"),
                                   "Reading __list__\n\n> [The long way](https://example.org) and **two** more\n");
    inFolder->setModifiedLocalAt(now.addDays(-30));
    const auto plain = noteFile(other, QStringLiteral("Ideas.md"),
                                "Ideas\n\nA garden shed, a reading lamp and a second shelf for the hall\n");
    plain->setModifiedLocalAt(now.addDays(-400));

    TestNoteList list;
    list.selected = selected;
    // Five rows of 54 make 270, so the whole list fits the picture without scrolling.
    list.resize(320, 5 * 54);
    list.show();
    list.setNoteList({pinned, locked, published, inFolder, plain});
    list.reloadData();
    // One row in the middle is selected, so that the picture shows both states of a row side by
    // side.
    list.selectRowIndexes({2}, false);
    const QString dir = QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(list.grab().save(dir + QStringLiteral("/note-list.png")));
}
