#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowWidgets.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/TextStorage.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/StandardFolders.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QApplication>
#include <QDir>
#include <QJsonValue>
#include <QMenu>
#include <QSignalSpy>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using AppTestSupport::waitUntil;
namespace Key = AttributedStringKey;

namespace {

const QString apple = QStringLiteral("\U0001F34E");
// "e" and a combining acute accent: one character, two units.
const QString eAcute = QStringLiteral("e\u0301");
constexpr int generatedNotes = 300;
// The named notes and the generated ones.
constexpr int libraryNotes = generatedNotes + 7;

QString root() {
    return StandardFolders::defaultStorageRoot();
}

// A few named notes among a few hundred that none of the searches below reach.
void writeLibrary() {
    const QStringList named = {QStringLiteral("Shopping list"), QStringLiteral("Zebra facts"), apple + " Apples",
                               "Caf" + eAcute + " menu", QStringLiteral("Budget")};
    for (const QString &name : named)
        NoteTestSupport::writeFile(root() + "/" + name + ".md", "# " + name.toUtf8() + "\n\nA few lines.\n");
    // The newest, so that they are listed first wherever they are listed.
    for (const QString &name : {QStringLiteral("Z\u00FCrich trip"), QStringLiteral("1. Introduction")}) {
        const QString path = root() + "/" + name + ".md";
        NoteTestSupport::writeFile(path, "# " + name.toUtf8() + "\n\nA few lines.\n");
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime);
    }
    for (int number = 0; number < generatedNotes; ++number)
        NoteTestSupport::writeFile(root() + QStringLiteral("/Entry %1.md").arg(number, 3, 10, QChar(u'0')),
                                   QStringLiteral("Plain words %1.\n").arg(number).toUtf8());
}

std::shared_ptr<Note> noteNamed(const QString &fileName) {
    return Storage::shared().getBy(QUrl::fromLocalFile(root() + "/" + fileName + ".md"));
}

// Holds an operation queue busy until released: once hold() is back, the operation runs, so
// that cancelling the queue no longer drops it.
class Blocker {
public:
    void hold(OperationQueue &queue) {
        queue.addOperation([this] {
            std::unique_lock lock(m_mutex);
            m_running = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_running; });
    }
    void release() {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }
    ~Blocker() { release(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_running = false;
    bool m_released = false;
};

// The main window over the library, with the search field focused and empty.
class SearchField : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        UserDefaultsManagement::setShowWelcome(false);
        writeLibrary();
        s_window = new MainWindowController;
        bool finished = false;
        AppTestSupport::onBackgroundStagesFinished(*s_window->viewController(), qApp, [&] { finished = true; });
        s_window->window()->resize(1100, 700);
        s_window->showWindow();
        ASSERT_TRUE(waitUntil([&] { return finished; }));
        ASSERT_TRUE(waitUntil([] { return AppTestSupport::hostOf<MainWindowWidgets>(*s_window->viewController()).noteListView()->countNotes() == libraryNotes; }));
        // A title of its own, so that only its file name can complete "zeb".
        noteNamed(QStringLiteral("Zebra facts"))->setTitle(QStringLiteral("Animals"));
    }

    static void TearDownTestSuite() { delete s_window; }

    void SetUp() override {
        UserDefaultsManagement::setTextMatchAutoSelection(false);
        UserDefaultsManagement::setRecentSearches(std::nullopt);
        QWidget *window = s_window->window();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window; }));
        field().setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitUntil([&] { return field().hasFocus(); }));
        if (!field().text().isEmpty()) {
            // The list may show every note already (after "l"): its rebuild for the emptied
            // field would still land in the next test.
            QSignalSpy handled(&field(), &SearchTextField::searchResultHandled);
            field().selectAll();
            QTest::keyClick(&field(), Qt::Key_Backspace);
            ASSERT_TRUE(waitUntil([&] { return !handled.isEmpty() && field().filterQueue.operationCount() == 0; }));
            ASSERT_TRUE(AppTestSupport::nextTurnsRan());
        }
        ASSERT_TRUE(waitUntil([&] { return list().countNotes() == libraryNotes; }));
        // Deleting leaves completion off; the next text starts afresh.
        field().textDidEndEditing();
        list().deselectNotes();
    }

    static ViewController &controller() { return *s_window->viewController(); }
    static SearchTextField &field() { return *AppTestSupport::hostOf<MainWindowWidgets>(controller()).searchTextField(); }
    static NotesTableView &list() { return *AppTestSupport::hostOf<MainWindowWidgets>(controller()).noteListView(); }
    static EditTextView &editor() { return *AppTestSupport::hostOf<MainWindowWidgets>(controller()).mainEditor(); }

    // Types `text` and waits until the field shows `expected`, selected from `location` (none
    // when negative), with `note` selected in the list.
    static void typeUntil(const QString &text, const QString &expected, int location, const QString &note) {
        // Other than ASCII comes as a key event's text, as from an input method, a code point a time.
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype units = text.at(at).isHighSurrogate() ? 2 : 1;
            if (text.at(at).unicode() < 0x80)
                QTest::keyClick(&field(), text.at(at).toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, &field(), Qt::Key_unknown, text.mid(at, units), Qt::NoModifier);
            at += units;
        }
        EXPECT_TRUE(waitUntil([&] {
            return field().text() == expected &&
                   (location < 0 ? !field().hasSelectedText() : field().selectionStart() == location) &&
                   list().getSelectedNote() == noteNamed(note);
        })) << text.toStdString() << " shows " << field().text().toStdString();
    }

    static inline MainWindowController *s_window = nullptr;
};

} // namespace

TEST_F(SearchField, CompletesFromTheFirstNotesTitleOrFileName) {
    const struct {
        QString typed, shown, selected, note;
    } cases[] = {
        {"sho", "shopping list", "pping list", "Shopping list"},
        {"SHO", "SHOpping list", "pping list", "Shopping list"},
        // The title is "Animals": the file name completes.
        {"zeb", "zebra facts", "ra facts", "Zebra facts"},
        // Cuts after an emoji and after a combining accent fall between characters.
        {apple + " a", apple + " apples", "pples", apple + " Apples"},
        {"caf" + eAcute + " ", "caf" + eAcute + " menu", "menu", "Caf" + eAcute + " menu"},
        // The whole title in another case: selected, nothing completed.
        {"BUDGET", "BUDGET", "", "Budget"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        SetUp();
        typeUntil(c.typed, c.shown, c.selected.isEmpty() ? -1 : int(c.typed.size()), c.note);
        EXPECT_EQ(field().selectedText(), c.selected);
        // The find bars start with the typed part.
        EXPECT_EQ(UserDataService::instance().findString(), c.typed);
    }

    // Typing the next letter of the completion keeps it in place at once, before the list is
    // filtered again.
    SetUp();
    typeUntil(QStringLiteral("sho"), QStringLiteral("shopping list"), 3, QStringLiteral("Shopping list"));
    QTest::keyClick(&field(), Qt::Key_P);
    EXPECT_EQ(field().text(), QStringLiteral("shopping list"));
    EXPECT_EQ(field().selectedText(), QStringLiteral("ping list"));

    // No note fits: the editor shows nothing.
    SetUp();
    list().setSelected(noteNamed(QStringLiteral("Budget")));
    ASSERT_TRUE(waitUntil([] { return editor().note != nullptr; }));
    QTest::keyClicks(&field(), QStringLiteral("qqxq"));
    EXPECT_TRUE(waitUntil([] { return list().countNotes() == 0 && editor().note == nullptr; }));

    // Emptying the field lists every note again, selects none and leaves the find text as it was.
    SetUp();
    typeUntil(QStringLiteral("sho"), QStringLiteral("shopping list"), 3, QStringLiteral("Shopping list"));
    list().deselectNotes();
    field().selectAll();
    QTest::keyClick(&field(), Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([] { return list().countNotes() == libraryNotes; }));
    EXPECT_TRUE(field().lastSearchQuery.isEmpty());
    EXPECT_EQ(list().getSelectedNote(), nullptr);
    EXPECT_EQ(UserDataService::instance().findString(), QStringLiteral("sho"));

    // A result that arrives once the field is no longer edited changes nothing.
    SetUp();
    QSignalSpy handled(&field(), &SearchTextField::searchResultHandled);
    QTest::keyClicks(&field(), QStringLiteral("bud"));
    AppTestSupport::hostOf<MainWindowWidgets>(controller()).sidebarView()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitUntil([&] { return !handled.isEmpty(); }));
    EXPECT_EQ(field().text(), QStringLiteral("bud"));
    EXPECT_EQ(list().getSelectedNote(), nullptr);
    EXPECT_EQ(UserDataService::instance().findString(), QStringLiteral("sho"));
}

// A completion shown before the next key is typed keeps the typed characters as typed, and
// completes only the rest.
TEST_F(SearchField, TheTypedCharactersStayAsTyped) {
    const struct {
        QString first, shownFirst, next, shownNext, note;
    } cases[] = {
        {"z", "z\u00FCrich trip", "u", "zurich trip", "Z\u00FCrich trip"},
        {"1", "1. Introduction", ". in", "1. introduction", "1. Introduction"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.next.toStdString());
        SetUp();
        typeUntil(c.first, c.shownFirst, int(c.first.size()), c.note);
        typeUntil(c.next, c.shownNext, int(c.first.size() + c.next.size()), c.note);
        // The list filtered for the typed text keeps it so.
        EXPECT_TRUE(waitUntil([&] { return UserDataService::instance().findString() == c.first + c.next; }));
        EXPECT_EQ(field().text(), c.shownNext);
        EXPECT_EQ(field().selectionStart(), c.first.size() + c.next.size());
        EXPECT_EQ(list().getSelectedNote(), noteNamed(c.note));
    }
}

// A letter that lists the shown note first again moves the marks of the search in its text and
// leaves the rest of the editor as it was; a note whose text changed behind the editor is shown
// again.
TEST_F(SearchField, TheShownNoteListedFirstAgainKeepsItsEditorAndMovesTheMarks) {
    const auto marks = [] {
        QList<TextRange> found;
        const TextStorage &text = *editor().textStorage();
        text.attributedString().enumerateAttribute(Key::highlight, TextRange(0, text.length()),
                                                   [&](const QVariant &value, TextRange run, bool &) {
                                                       if (value.isValid())
                                                           found.append(run);
                                                   });
        return found;
    };
    UserDefaultsManagement::setTextMatchAutoSelection(true);
    // Every note holds an "l": the newest is listed first.
    QTest::keyClick(&field(), Qt::Key_L);
    ASSERT_TRUE(waitUntil([&] { return list().getSelectedNote() != nullptr && editor().note == list().getSelectedNote(); }));
    const std::shared_ptr<Note> first = list().getSelectedNote();
    ASSERT_EQ(list().getNote(0), first);
    EXPECT_TRUE(marks().isEmpty());
    editor().setSelectedRange(TextRange(5, 0));

    // Only the named notes hold "li": fewer rows, the same first one.
    QSignalSpy handled(&field(), &SearchTextField::searchResultHandled);
    QTest::keyClick(&field(), Qt::Key_I);
    ASSERT_TRUE(waitUntil([&] { return !handled.isEmpty() && list().countNotes() == libraryNotes - generatedNotes; }));
    ASSERT_EQ(list().getSelectedNote(), first);
    const qsizetype lines = first->contentString().indexOf(QStringLiteral("lines"));
    EXPECT_TRUE(waitUntil([&] { return marks() == QList{TextRange(lines, 2)}; })) << marks().size();
    EXPECT_EQ(editor().note, first);
    EXPECT_EQ(editor().selectedRange().location, 5);

    // Every note again, the text changed meanwhile: the editor shows the new one.
    const QString before = first->contentString();
    first->setContent(AttributedString(QStringLiteral("# Moved\n\nOther lines.\n")));
    handled.clear();
    QTest::keyClick(&field(), Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return !handled.isEmpty() && list().countNotes() == libraryNotes; }));
    ASSERT_EQ(list().getSelectedNote(), first);
    EXPECT_TRUE(waitUntil([] { return editor().textStorage()->string().contains(QStringLiteral("Other lines.")); }));
    EXPECT_TRUE(marks().isEmpty());
    first->setContent(AttributedString(before));
}

TEST_F(SearchField, AutoSelectionSelectsTheFirstNoteWithoutCompleting) {
    UserDefaultsManagement::setTextMatchAutoSelection(true);
    QTest::keyClicks(&field(), QStringLiteral("sho"));
    ASSERT_TRUE(waitUntil([&] { return list().getSelectedNote() == noteNamed(QStringLiteral("Shopping list")); }));
    EXPECT_EQ(field().text(), QStringLiteral("sho"));
    EXPECT_FALSE(field().hasSelectedText());
}

TEST_F(SearchField, OnlyTheNewestOfQuickKeystrokesIsApplied) {
    field().filterQueue.setMaxConcurrentOperationCount(1);
    QList<int> applied;
    const QMetaObject::Connection resets =
        QObject::connect(list().model(), &QAbstractItemModel::modelReset, [&] { applied.append(list().countNotes()); });
    QSignalSpy handled(&field(), &SearchTextField::searchResultHandled);
    {
        Blocker blocker;
        blocker.hold(field().filterQueue);
        QTest::keyClicks(&field(), QStringLiteral("sho"));
        EXPECT_EQ(field().filterQueue.operationCount(), 2);
        blocker.release();
        ASSERT_TRUE(waitUntil([&] { return handled.count() == 1 && field().filterQueue.operationCount() == 0; }));
    }
    EXPECT_EQ(applied, QList<int>{1});
    EXPECT_EQ(field().text(), QStringLiteral("shopping list"));
    EXPECT_EQ(field().selectedText(), QStringLiteral("pping list"));

    // Escape and Backspace drop the waiting rebuild and switch completion off until the text grows.
    // The window's own Escape rule (which empties the search) is off here: this is the field's.
    UserDefaultsManagement::setShouldFocusSearchOnESCKeyDown(false);
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Backspace}) {
        SCOPED_TRACE(int(key));
        Blocker blocker;
        blocker.hold(field().filterQueue);
        QTest::keyClick(&field(), Qt::Key_X);
        ASSERT_EQ(field().filterQueue.operationCount(), 2);
        QTest::keyClick(&field(), key);
        EXPECT_TRUE(field().skipAutocomplete);
        // Backspace's own edit starts one rebuild anew.
        EXPECT_EQ(field().filterQueue.operationCount(), key == Qt::Key_Escape ? 1 : 2);
        blocker.release();
        ASSERT_TRUE(waitUntil([&] { return field().filterQueue.operationCount() == 0; }));
    }
    UserDefaultsManagement::setShouldFocusSearchOnESCKeyDown(true);
    ASSERT_TRUE(waitUntil([&] { return field().text() == QStringLiteral("shox"); }));
    handled.clear();
    QTest::keyClick(&field(), Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return list().countNotes() == 1 && !handled.isEmpty(); }));
    EXPECT_EQ(field().text(), QStringLiteral("sho"));
    EXPECT_FALSE(field().hasSelectedText());
    // Growing again brings the completion back.
    typeUntil(QStringLiteral("p"), QStringLiteral("shopping list"), 4, QStringLiteral("Shopping list"));

    QObject::disconnect(resets);
    field().filterQueue.setMaxConcurrentOperationCount(OperationQueue::defaultMaxConcurrentOperationCount);
}

TEST_F(SearchField, KeysMoveOnIntoTheListTheSidebarAndTheEditor) {
    // Down: the completion goes, the list takes the focus with its row, the search is recorded.
    typeUntil(QStringLiteral("sho"), QStringLiteral("shopping list"), 3, QStringLiteral("Shopping list"));
    QTest::keyClick(&field(), Qt::Key_Down);
    EXPECT_EQ(field().text(), QStringLiteral("sho"));
    EXPECT_TRUE(waitUntil([] { return list().hasFocus(); }));
    EXPECT_EQ(list().getSelectedNote(), noteNamed(QStringLiteral("Shopping list")));
    EXPECT_EQ(UserDefaultsManagement::recentSearches(), QStringList{QStringLiteral("sho")});

    // Left moves the caret while there is text, and into the sidebar once the field is empty.
    SetUp();
    QTest::keyClicks(&field(), QStringLiteral("qqxq"));
    QTest::keyClick(&field(), Qt::Key_Left);
    EXPECT_EQ(field().cursorPosition(), 3);
    EXPECT_TRUE(field().hasFocus());
    SetUp();
    QTest::keyClick(&field(), Qt::Key_Left);
    EXPECT_TRUE(waitUntil([] { return AppTestSupport::hostOf<MainWindowWidgets>(controller()).sidebarView()->hasFocus(); }));
    EXPECT_FALSE(AppTestSupport::hostOf<MainWindowWidgets>(controller()).sidebarView()->selectedRowsInOrder().isEmpty());

    // Tab: into the editor, the completion taken.
    SetUp();
    typeUntil(QStringLiteral("sho"), QStringLiteral("shopping list"), 3, QStringLiteral("Shopping list"));
    ASSERT_TRUE(waitUntil([] { return editor().note == noteNamed(QStringLiteral("Shopping list")); }));
    QTest::keyClick(&field(), Qt::Key_Tab);
    EXPECT_TRUE(waitUntil([] { return editor().hasFocus(); }));
    EXPECT_EQ(field().cursorPosition(), field().text().size());

    // Return with the selected note's name in another case: its own name, then the editor.
    SetUp();
    typeUntil(QStringLiteral("SHOPPING LIST"), QStringLiteral("SHOPPING LIST"), -1, QStringLiteral("Shopping list"));
    QTest::keyClick(&field(), Qt::Key_Return);
    EXPECT_EQ(field().text(), QStringLiteral("Shopping list"));
    EXPECT_EQ(field().cursorPosition(), 13);
    EXPECT_TRUE(waitUntil([] { return editor().hasFocus(); }));
    EXPECT_EQ(UserDefaultsManagement::recentSearches(), QStringList{QStringLiteral("Shopping list")});
}

TEST_F(SearchField, ReturnOnOtherTextMakesANote) {
    const auto makes = [](const QString &typed, Qt::KeyboardModifiers modifiers) {
        field().setText(typed);
        QTest::keyClick(&field(), Qt::Key_Return, modifiers);
        // Return waits for the list of the text set, which a busy machine may still be making.
        EXPECT_TRUE(waitUntil([] { return field().text().isEmpty(); })) << typed.toStdString();
        const std::shared_ptr<Note> made = editor().note;
        EXPECT_TRUE(made && made->fileName().startsWith(typed)) << typed.toStdString();
        return made;
    };
    const auto walrus = makes(QStringLiteral("Walrus"), Qt::NoModifier);
    // Ctrl+Return makes one even where a note of that name exists.
    const auto copy = makes(QStringLiteral("Budget"), Qt::ControlModifier);
    EXPECT_NE(copy, noteNamed(QStringLiteral("Budget")));
    EXPECT_TRUE(UserDefaultsManagement::recentSearches().value_or(QStringList()).isEmpty());

    // The library goes back to what the other tests count on.
    ASSERT_TRUE(walrus && copy);
    const QList<std::shared_ptr<Note>> made{walrus, copy};
    ASSERT_TRUE(waitUntil([&] { return list().countNotes() == libraryNotes + 2; }));
    AppTestSupport::hostOf<MainWindowHost>(controller()).removeNotes(made);
    EXPECT_EQ(editor().note, nullptr);
}

TEST_F(SearchField, ReturnWaitsForTheListOfTheTypedText) {
    const std::shared_ptr<Note> budget = noteNamed(QStringLiteral("Budget"));
    const int notes = list().countNotes();
    // No note is made: only the library's own files carry these names.
    const auto madeNone = [] {
        return QDir(root()).entryList({QStringLiteral("Budget*"), QStringLiteral("Walrus*")}, QDir::Files)
               == QStringList{QStringLiteral("Budget.md")};
    };
    field().filterQueue.setMaxConcurrentOperationCount(1);
    {
        // The list is not rebuilt for the text yet when Return comes.
        Blocker blocker;
        blocker.hold(field().filterQueue);
        QTest::keyClicks(&field(), QStringLiteral("Budget"));
        QTest::keyClick(&field(), Qt::Key_Return);
        AppTestSupport::idleFor(300);
        EXPECT_EQ(list().countNotes(), notes);
        EXPECT_TRUE(madeNone());
        EXPECT_EQ(field().text(), QStringLiteral("Budget"));
        blocker.release();
        // Once it is, Return opens the note of that name.
        EXPECT_TRUE(waitUntil([&] { return editor().note == budget && editor().hasFocus(); }));
    }
    EXPECT_EQ(list().getSelectedNote(), budget);
    EXPECT_TRUE(madeNone());
    EXPECT_EQ(UserDefaultsManagement::recentSearches(), QStringList{QStringLiteral("Budget")});

    // Escape, or a further edit, drops the waiting Return.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_S}) {
        SCOPED_TRACE(int(key));
        SetUp();
        UserDefaultsManagement::setShouldFocusSearchOnESCKeyDown(false);
        Blocker blocker;
        blocker.hold(field().filterQueue);
        QTest::keyClicks(&field(), QStringLiteral("Walrus"));
        QTest::keyClick(&field(), Qt::Key_Return);
        QTest::keyClick(&field(), key);
        blocker.release();
        ASSERT_TRUE(waitUntil([&] { return field().filterQueue.operationCount() == 0; }));
        AppTestSupport::idleFor(300);
        EXPECT_TRUE(field().hasFocus());
        EXPECT_TRUE(madeNone());
        UserDefaultsManagement::setShouldFocusSearchOnESCKeyDown(true);
    }

    // A rebuild that Escape dropped leaves no Return waiting forever: it searches again.
    SetUp();
    UserDefaultsManagement::setShouldFocusSearchOnESCKeyDown(false);
    {
        Blocker blocker;
        blocker.hold(field().filterQueue);
        QTest::keyClicks(&field(), QStringLiteral("Budget"));
        QTest::keyClick(&field(), Qt::Key_Escape);
        blocker.release();
        ASSERT_TRUE(waitUntil([&] { return field().filterQueue.operationCount() == 0; }));
    }
    UserDefaultsManagement::setShouldFocusSearchOnESCKeyDown(true);
    QTest::keyClick(&field(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return editor().note == budget && editor().hasFocus(); }));
    EXPECT_TRUE(madeNone());
    field().filterQueue.setMaxConcurrentOperationCount(OperationQueue::defaultMaxConcurrentOperationCount);
}

TEST_F(SearchField, RecentSearchesAreKeptAndOffered) {
    const auto recorded = [](const QStringList &queries) {
        UserDefaultsManagement::setRecentSearches(std::nullopt);
        for (const QString &query : queries)
            field().addRecent(query);
        return UserDefaultsManagement::recentSearches().value_or(QStringList{QStringLiteral("<none>")});
    };
    EXPECT_EQ(recorded({"a", "b", "a"}), (QStringList{"a", "b"}));
    EXPECT_EQ(recorded({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}),
              (QStringList{"10", "9", "8", "7", "6", "5", "4", "3", "2"}));
    EXPECT_EQ(recorded({"  milk \n", " \t "}), QStringList{"milk"});
    EXPECT_EQ(recorded({""}), QStringList{"<none>"});
    // A value of another kind reads as none and is replaced by the next search.
    UserDefaultsManagement::shared().setValue(QStringLiteral("recentSearches"), QJsonValue(5));
    EXPECT_EQ(UserDefaultsManagement::recentSearches(), std::nullopt);
    field().addRecent(QStringLiteral("oats"));
    EXPECT_EQ(UserDefaultsManagement::recentSearches(), QStringList{"oats"});

    struct Item {
        QString text, shortcut;
        bool enabled, separator;
        bool operator==(const Item &) const = default;
    };
    const auto items = [](QMenu *menu) {
        QList<Item> result;
        for (const QAction *action : menu->actions())
            result.append({action->text(), action->shortcut().toString(), action->isEnabled(), action->isSeparator()});
        return result;
    };
    UserDefaultsManagement::setRecentSearches(std::nullopt);
    EXPECT_EQ(items(field().generateRecentMenu()), (QList<Item>{{"No Recent Search", "", false, false}}));
    field().addRecent(QStringLiteral("zeb"));
    field().addRecent(QStringLiteral("sho & co"));
    QMenu *menu = field().searchesMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(items(menu), (QList<Item>{{"Recents Search", "", false, false},
                                        {"sho && co", "Ctrl+1", true, false},
                                        {"zeb", "Ctrl+2", true, false},
                                        {"", "", true, true},
                                        {"Clear", "Ctrl+D", true, false}}));

    // An entry runs its search again.
    menu->actions().at(2)->trigger();
    EXPECT_EQ(field().text(), QStringLiteral("zeb"));
    EXPECT_TRUE(waitUntil([] { return list().countNotes() == 1; }));
    // "Clear" removes the setting and leaves a menu without entries.
    field().searchesMenu()->actions().last()->trigger();
    EXPECT_FALSE(UserDefaultsManagement::shared().value(QStringLiteral("recentSearches")));
    EXPECT_EQ(items(field().searchesMenu()).size(), 1);
}

TEST_F(SearchField, SearchButtonOpensTheRecentSearches) {
    field().addRecent(QStringLiteral("zeb"));
    field().addRecent(QStringLiteral("sho"));
    QToolButton *button = nullptr;
    for (QToolButton *each : field().findChildren<QToolButton *>())
        if (each->defaultAction() == field().searchButton())
            button = each;
    ASSERT_NE(button, nullptr);
    // At the leading edge, before the text.
    EXPECT_LT(button->geometry().center().x(), field().width() / 4);
    EXPECT_FALSE(button->icon().isNull());

    QTest::mouseClick(button, Qt::LeftButton);
    QMenu *menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        menu = field().searchesMenu();
        return menu && menu->isVisible();
    }));
    QStringList titles;
    for (const QAction *item : menu->actions())
        titles.append(item->text());
    EXPECT_EQ(titles, (QStringList{"Recents Search", "sho", "zeb", "", "Clear"}));
    // Below the field, near its leading edge.
    const QPoint under = field().mapToGlobal(QPoint(5, field().height() + 7));
    EXPECT_LE(std::abs(menu->pos().x() - under.x()), 1);
    EXPECT_GE(menu->pos().y(), under.y() - 1);

    QPixmap shot = s_window->window()->grab();
    {
        QPainter painter(&shot);
        painter.drawPixmap(s_window->window()->mapFromGlobal(menu->pos()), menu->grab());
    }
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(shot.save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/search-recents.png")));

    // An entry runs its search.
    menu->actions().at(2)->trigger();
    menu->hide();
    EXPECT_EQ(field().text(), QStringLiteral("zeb"));
    EXPECT_TRUE(waitUntil([] { return list().countNotes() == 1; }));
}

TEST_F(SearchField, Screenshot) {
    typeUntil(QStringLiteral("sho"), QStringLiteral("shopping list"), 3, QStringLiteral("Shopping list"));
    ASSERT_TRUE(waitUntil([] { return editor().note == noteNamed(QStringLiteral("Shopping list")); }));
    QDir().mkpath(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(s_window->window()->grab().save(QStringLiteral(QUIRNEL_BINARY_DIR "/screenshots/search.png")));
}

// The editor takes the first hit after the list was drawn; whatever comes in between must not
// leave it on the note shown before or bring back a hit the user already left.
TEST_F(SearchField, WhatComesBetweenTheFirstHitsSelectionAndItsEditorFollowsTheSelection) {
    // One key, so one result selects its first hit; the other note holds a "b" too.
    const std::shared_ptr<Note> hit = noteNamed(QStringLiteral("Budget"));
    const std::shared_ptr<Note> other = noteNamed(QStringLiteral("Zebra facts"));
    enum class Between { returnKey, otherRow };
    for (const Between between : {Between::returnKey, Between::otherRow}) {
        SCOPED_TRACE(int(between));
        SetUp();
        std::shared_ptr<Note> shownAtSelection;
        std::shared_ptr<Note> shownAfterReturn;
        bool acted = false;
        const QMetaObject::Connection selected =
            QObject::connect(list().selectionModel(), &QItemSelectionModel::selectionChanged, [&] {
                if (acted || list().getSelectedNote() != hit)
                    return;
                acted = true;
                shownAtSelection = editor().note;
                if (between == Between::returnKey) {
                    // Return decides on the editor's note at once.
                    field().doCommandBy(QStringLiteral("insertNewline:"));
                    shownAfterReturn = editor().note;
                } else {
                    // As a click would come: before the editor's fill, after the hit's selection.
                    QMetaObject::invokeMethod(&list(), [&] { list().selectRowIndexes({*list().getIndex(other)}, false); },
                                              Qt::QueuedConnection);
                }
            });
        QTest::keyClick(&field(), Qt::Key_B);
        ASSERT_TRUE(waitUntil([&] { return acted; }));
        QObject::disconnect(selected);
        EXPECT_NE(shownAtSelection, hit);
        if (between == Between::returnKey) {
            EXPECT_EQ(shownAfterReturn, hit);
            EXPECT_TRUE(waitUntil([] { return editor().hasFocus(); }));
        } else {
            ASSERT_TRUE(AppTestSupport::nextTurnsRan());
            EXPECT_EQ(list().getSelectedNote(), other);
            EXPECT_EQ(editor().note, other);
        }
    }
}
