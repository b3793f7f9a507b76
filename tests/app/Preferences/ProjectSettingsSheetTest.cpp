#include "app/MainWindowController.h"
#include "app/MainWindowWidgets.h"
#include "app/Preferences/ProjectSettingsViewController.h"
#include "app/View/NoteListModel.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarModel.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/MemorySecretStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SelectionLibrary.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using AppTestSupport::clickIndicator;
using AppTestSupport::hostOf;
using AppTestSupport::waitUntil;
using SelectionLibrary::folder;

namespace {

// The sheet as a user reaches it: a sidebar row, its context menu, "Show Options".
class ProjectSettingsSheet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SecretStore::setShared(std::make_shared<MemorySecretStore>());
        UserDefaultsManagement::setShowWelcome(false);
        UserDefaultsManagement::setShowSubfolderNotes(true);
        UserDefaultsManagement::setGitStorage(QUrl::fromLocalFile(TestEnvironment::makeTempDir(QStringLiteral("Repositories"))));
        SelectionLibrary::write();
        // A note whose first line is not its file name.
        NoteTestSupport::writeFile(SelectionLibrary::root() + QStringLiteral("/Ideas/plan.md"), "Water daily\n\nAt dusk.\n");
        s_window = SelectionLibrary::start().release();
    }
    static void TearDownTestSuite() {
        delete s_window;
        s_window = nullptr;
        SecretStore::setShared(nullptr);
    }
    void TearDown() override {
        if (ProjectSettingsViewController *sheet = widgets().projectSettingsSheet())
            sheet->close();
    }

    static MainWindowWidgets &widgets() { return hostOf<MainWindowWidgets>(*s_window->viewController()); }
    static SidebarOutlineView &outline() { return *widgets().sidebarView(); }

    static QModelIndex row(const char *label) {
        if (QString::fromUtf8(label) == QStringLiteral("Fiction"))
            outline().expand(SelectionLibrary::row(outline().sidebarModel(), QStringLiteral("Books")));
        const QModelIndex index = SelectionLibrary::row(outline().sidebarModel(), QString::fromUtf8(label));
        EXPECT_TRUE(index.isValid()) << label;
        return index;
    }

    // Selects the row, opens its context menu and chooses "Show Options".
    static ProjectSettingsViewController *open(const char *label) {
        const QModelIndex index = row(label);
        outline().selectRowIndexes({index}, false);
        const QPoint at = outline().visualRect(index).center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, outline().viewport()->mapToGlobal(at));
        QApplication::sendEvent(outline().viewport(), &menuEvent);
        QMenu *menu = outline().folderMenu();
        auto *options = menu->findChild<QAction *>(QStringLiteral("folderPopup.options"));
        EXPECT_TRUE(options && options->isEnabled()) << label;
        menu->hide();
        if (!options)
            return nullptr;
        options->trigger();
        ProjectSettingsViewController *sheet = widgets().projectSettingsSheet();
        EXPECT_TRUE(sheet && sheet->sheet()->isVisible()) << label;
        if (sheet) {
            sheet->sheet()->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet->sheet()));
        }
        return sheet;
    }

    static QStringList listed() {
        QStringList names;
        for (const auto &note : widgets().noteListView()->getNoteList())
            names.append(note->name());
        return names;
    }

    static MainWindowController *s_window;
};

MainWindowController *ProjectSettingsSheet::s_window = nullptr;

TEST_F(ProjectSettingsSheet, OpensOverTheMainWindowFilledForTheSelectedFolder) {
    const auto books = folder("/Books");
    books->settings.sortBy = SortBy::title;
    books->settings.sortDirection = SortDirection::desc;
    books->settings.showInCommon = false;
    books->settings.firstLineAsTitle.reset();
    UserDefaultsManagement::setFirstLineAsTitle(true);
    ProjectSettingsViewController *sheet = open("Books");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->sheet()->parentWidget(), s_window->window());
    EXPECT_EQ(sheet->sheet()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->project, books);
    EXPECT_TRUE(sheet->titleButton->isChecked());
    EXPECT_FALSE(sheet->modificationDate->isChecked() || sheet->creationDate->isChecked() || sheet->sortByGlobal->isChecked());
    EXPECT_TRUE(sheet->directionDESC->isChecked());
    EXPECT_FALSE(sheet->directionASC->isChecked());
    EXPECT_FALSE(sheet->showInAll->isChecked());
    // Without its own choice the folder shows the library's.
    EXPECT_TRUE(sheet->firstLineAsTitle->isChecked());
    EXPECT_TRUE(sheet->nestedFoldersContent->isChecked());
    for (QCheckBox *box : {sheet->showInAll.data(), sheet->firstLineAsTitle.data(), sheet->nestedFoldersContent.data()})
        EXPECT_TRUE(box->isEnabled());
    UserDefaultsManagement::setFirstLineAsTitle(false);

    // The radios carry their codes, which their actions store.
    const QList<QRadioButton *> radios{sheet->modificationDate, sheet->creationDate, sheet->titleButton,
                                       sheet->sortByGlobal, sheet->directionASC, sheet->directionDESC};
    QStringList names;
    for (const QRadioButton *radio : radios)
        names.append(radio->objectName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("modificationDate"), QStringLiteral("creationDate"), QStringLiteral("title"),
                                  QStringLiteral("none"), QStringLiteral("asc"), QStringLiteral("desc")}));
    EXPECT_EQ(sheet->origin->objectName(), QStringLiteral("gitOrigin"));
    EXPECT_EQ(sheet->passphrase->objectName(), QStringLiteral("gitPassphrase"));
}

// Only a top-level folder that is neither the trash nor encrypted keeps its own repository.
TEST_F(ProjectSettingsSheet, TheGitSettingsShowForPlainTopLevelFoldersOnly) {
    const struct {
        const char *row;
        int height;
    } cases[] = {{"Inbox", 150}, {"Books", 0}, {"Fiction", 0}, {"Vault", 0}, {"Trash", 0}};
    for (const auto &folderCase : cases) {
        ProjectSettingsViewController *sheet = open(folderCase.row);
        ASSERT_TRUE(sheet) << folderCase.row;
        EXPECT_EQ(sheet->gitViewHeight(), folderCase.height) << folderCase.row;
        EXPECT_EQ(sheet->gitView->isVisible(), folderCase.height > 0) << folderCase.row;
        // Loaded all the same: the folder the settings belong to.
        EXPECT_EQ(sheet->gitProject, sheet->project) << folderCase.row;
        sheet->close();
    }
}

TEST_F(ProjectSettingsSheet, ThePseudoFolderOfAllNotesEditsTheDefaultFolderAndDisablesItsBoxes) {
    ProjectSettingsViewController *sheet = open("Notes");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->project->isVirtual);
    EXPECT_EQ(sheet->gitProject, Storage::shared().getDefault());
    for (QCheckBox *box : {sheet->showInAll.data(), sheet->firstLineAsTitle.data(), sheet->nestedFoldersContent.data()})
        EXPECT_FALSE(box->isEnabled());

    sheet->origin->setFocus();
    QTest::keyClicks(sheet->origin, QStringLiteral("me@host:notes.git"));
    EXPECT_EQ(Storage::shared().getDefault()->settings.gitOrigin, QStringLiteral("me@host:notes.git"));
    EXPECT_EQ(sheet->project->settings.gitOrigin, std::nullopt);
    sheet->origin->clear();
    Storage::shared().getDefault()->settings.setOrigin(std::nullopt);
    Storage::shared().getDefault()->saveSettings();
}

TEST_F(ProjectSettingsSheet, SortChoicesAreSavedAndReorderTheListAtOnce) {
    const auto ideas = folder("/Ideas");
    ProjectSettingsViewController *sheet = open("Ideas");
    ASSERT_TRUE(sheet);
    clickIndicator(sheet->titleButton);
    clickIndicator(sheet->directionASC);
    EXPECT_EQ(ideas->settings.sortBy, SortBy::title);
    EXPECT_EQ(ideas->getSettings()->sortBy, SortBy::title);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Garden.md"), QStringLiteral("plan.md"), QStringLiteral("Seeds.md")}));

    clickIndicator(sheet->directionDESC);
    EXPECT_EQ(ideas->getSettings()->sortDirection, SortDirection::desc);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Seeds.md"), QStringLiteral("plan.md"), QStringLiteral("Garden.md")}));

    for (QRadioButton *radio : {sheet->creationDate.data(), sheet->modificationDate.data(), sheet->sortByGlobal.data()}) {
        clickIndicator(radio);
        EXPECT_EQ(rawValue(ideas->getSettings()->sortBy), radio->objectName());
    }
    EXPECT_EQ(ideas->settings.sortBy, SortBy::none);

    clickIndicator(sheet->showInAll);
    EXPECT_EQ(ideas->getSettings()->showInCommon, ideas->settings.showInCommon);
    EXPECT_EQ(ideas->settings.showInCommon, sheet->showInAll->isChecked());
}

TEST_F(ProjectSettingsSheet, NestedFoldersNotesComeAndGoAtOnce) {
    const auto books = folder("/Books");
    ProjectSettingsViewController *sheet = open("Books");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->nestedFoldersContent->isChecked());
    EXPECT_TRUE(listed().contains(QStringLiteral("Dune.md")));
    clickIndicator(sheet->nestedFoldersContent);
    EXPECT_FALSE(books->getSettings()->showNestedFoldersContent);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("Reading list.md")});
    clickIndicator(sheet->nestedFoldersContent);
    EXPECT_TRUE(books->settings.showNestedFoldersContent);
    EXPECT_TRUE(listed().contains(QStringLiteral("Dune.md")));
}

TEST_F(ProjectSettingsSheet, FirstLineAsTitleRetitlesTheFoldersRows) {
    const auto ideas = folder("/Ideas");
    ideas->settings.firstLineAsTitle = false;
    const auto plan = SelectionLibrary::note("/Ideas/plan.md");
    ProjectSettingsViewController *sheet = open("Ideas");
    ASSERT_TRUE(sheet);
    const NoteListModel &rows = widgets().noteListView()->noteListModel();
    const auto shownTitle = [&] {
        const auto at = widgets().noteListView()->getIndex(plan);
        return at ? rows.data(rows.index(*at), Qt::DisplayRole).toString() : QString();
    };
    ASSERT_TRUE(plan);
    ASSERT_TRUE(waitUntil([&] { return shownTitle() == QStringLiteral("plan"); })) << shownTitle().toStdString();

    clickIndicator(sheet->firstLineAsTitle);
    EXPECT_EQ(ideas->getSettings()->firstLineAsTitle, true);
    EXPECT_TRUE(waitUntil([&] { return shownTitle() == QStringLiteral("Water daily"); })) << shownTitle().toStdString();
    clickIndicator(sheet->firstLineAsTitle);
    EXPECT_EQ(ideas->settings.firstLineAsTitle, false);
    EXPECT_TRUE(waitUntil([&] { return shownTitle() == QStringLiteral("plan"); })) << shownTitle().toStdString();
}

TEST_F(ProjectSettingsSheet, ReturnAndEscapeCloseTheSheet) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        ProjectSettingsViewController *sheet = open("Work");
        ASSERT_TRUE(sheet);
        sheet->titleButton->setFocus();
        for (const Qt::Key other : {Qt::Key_A, Qt::Key_Enter})
            QTest::keyClick(sheet->titleButton, other);
        EXPECT_TRUE(sheet->sheet()->isVisible()) << key;
        QTest::keyClick(sheet->titleButton, key);
        EXPECT_FALSE(sheet->sheet()->isVisible()) << key;
    }
    // In the origin field Return is the field's own action; Escape still closes.
    ProjectSettingsViewController *sheet = open("Work");
    ASSERT_TRUE(sheet);
    sheet->origin->setFocus();
    QTest::keyClick(sheet->origin, Qt::Key_Return);
    EXPECT_TRUE(sheet->sheet()->isVisible());
    QTest::keyClick(sheet->origin, Qt::Key_Escape);
    EXPECT_FALSE(sheet->sheet()->isVisible());
}

TEST_F(ProjectSettingsSheet, Screenshot) {
    const auto library = Storage::shared().getDefault();
    library->settings.gitOrigin = QStringLiteral("git@example.org:me/notes.git");
    library->settings.gitPrivateKey = QByteArray("-----BEGIN OPENSSH PRIVATE KEY-----\n");
    library->gitStatus = library->label + QStringLiteral(" – successful push 👌");
    ProjectSettingsViewController *sheet = open("Inbox");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->gitViewHeight(), 150);
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(sheet->sheet()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/folder-settings.png")));
    library->settings.gitOrigin.reset();
    library->settings.gitPrivateKey.reset();
    library->gitStatus.reset();
}

}
