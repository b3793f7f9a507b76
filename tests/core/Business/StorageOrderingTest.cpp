/*
 * Checks the order in which the registry returns notes. The first tests sort small hand-made lists
 * and compare titles: pinned notes, equal keys, numbers in titles and ranking by search text. A
 * random test then compares both the direct sort and the registry's filter with a reference sort
 * written out in the test, including after notes have changed. The last tests cover a cancelled
 * sort and where the stored query takes its sort key and direction from.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Operation.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include "core/Extensions/SearchFolding.h"

#include <QCollator>

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <random>

using namespace NoteTestSupport;

namespace {

// One row of a test's list. File name and title are set apart because search text is matched
// against both.
struct NoteSetup {
    const char *name;
    const char *title;
    int modified; // minutes after a fixed moment
    int created;  // minutes, or -1 for none
    bool pinned;
};

class StorageOrderingTest : public ::testing::Test {
protected:
    void SetUp() override { folder = registeredFolder(); }

    // Builds the notes in the order of the rows and does not register them; they go straight to
    // sortNotes(). That order matters, as equal keys have to keep it.
    QList<std::shared_ptr<Note>> make(std::initializer_list<NoteSetup> setups) {
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        QList<std::shared_ptr<Note>> notes;
        for (const NoteSetup &s : setups) {
            auto note = std::make_shared<Note>(appendingUrl(folder->url, s.name), folder, start.addSecs(60 * s.modified));
            note->setTitle(QString::fromUtf8(s.title));
            note->setCreationDate(s.created < 0 ? std::nullopt : std::optional(start.addSecs(60 * s.created)));
            note->setIsPinned(s.pinned);
            notes.append(note);
        }
        return notes;
    }

    static QStringList titles(const QList<std::shared_ptr<Note>> &notes) {
        QStringList result;
        for (const auto &note : notes)
            result.append(note->title());
        return result;
    }

    // Sorts without an operation, so nothing can cancel it, and answers titles, which are easy to
    // compare. An empty filter is not set on the query at all.
    QStringList sorted(const QList<std::shared_ptr<Note>> &notes, SortBy by, SortDirection direction,
                       const QString &filter = {}) {
        SearchQuery query;
        query.sortBy = by;
        query.sortDirection = direction;
        if (!filter.isEmpty())
            query.setFilter(filter);
        return titles(Storage::shared().sortNotes(notes, nullptr, query));
    }

    std::shared_ptr<Project> folder;
};

// The direction turns the order inside the pinned and the unpinned group, but never moves the
// pinned group from the front. By creation date ascending, P1 has none and comes before P2, then A
// without one comes before B at minute 0 and C at minute 1. With no key chosen, the modification
// date decides.
TEST_F(StorageOrderingTest, PinnedFirstThenKeyInItsDirection) {
    const auto notes = make({{"c.md", "C", 3, 1, false},
                             {"p2.md", "P2", 5, 2, true},
                             {"a.md", "A", 1, -1, false},
                             {"p1.md", "P1", 2, -1, true},
                             {"b.md", "B", 2, 0, false}});
    struct Case {
        SortBy by;
        SortDirection direction;
        QStringList expected;
    };
    const Case cases[] = {
        {SortBy::modificationDate, SortDirection::asc, {"P1", "P2", "A", "B", "C"}},
        {SortBy::modificationDate, SortDirection::desc, {"P2", "P1", "C", "B", "A"}},
        {SortBy::none, SortDirection::asc, {"P1", "P2", "A", "B", "C"}},
        // A missing creation date is the distant past.
        {SortBy::creationDate, SortDirection::asc, {"P1", "P2", "A", "B", "C"}},
        {SortBy::creationDate, SortDirection::desc, {"P2", "P1", "C", "B", "A"}},
        {SortBy::title, SortDirection::asc, {"P1", "P2", "A", "B", "C"}},
        {SortBy::title, SortDirection::desc, {"P2", "P1", "C", "B", "A"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sorted(notes, c.by, c.direction), c.expected) << rawValue(c.by).toStdString();
}

// X and Y have the same dates, so X stays ahead in both directions: descending must not be done by
// reversing the finished list. Z comes last in the input and leads only because it is pinned.
TEST_F(StorageOrderingTest, EqualKeysKeepTheirOrder) {
    const auto notes = make({{"x.md", "X", 1, -1, false}, {"y.md", "Y", 1, -1, false}, {"z.md", "Z", 1, -1, true}});
    EXPECT_EQ(sorted(notes, SortBy::creationDate, SortDirection::desc), (QStringList{"Z", "X", "Y"}));
    EXPECT_EQ(sorted(notes, SortBy::modificationDate, SortDirection::asc), (QStringList{"Z", "X", "Y"}));
}

// Compared character by character, "Note 10" would come before "note 2"; as numbers 2 comes before
// 10.
TEST_F(StorageOrderingTest, TitlesCompareNumbersByValueIgnoringCase) {
    const auto notes = make({{"1.md", "Note 10", 0, -1, false},
                             {"2.md", "note 2", 0, -1, false},
                             {"3.md", "Note 1", 0, -1, false},
                             {"4.md", "apple", 0, -1, false}});
    EXPECT_EQ(sorted(notes, SortBy::title, SortDirection::asc), (QStringList{"apple", "Note 1", "note 2", "Note 10"}));
    EXPECT_EQ(sorted(notes, SortBy::title, SortDirection::desc), (QStringList{"Note 10", "note 2", "Note 1", "apple"}));
}

// The rank of the match comes before the pin: the unpinned "idea" and "Something", whose file is
// idea.md, lead the pinned notes. "Plans" and "Ídea board" match by prefix, with case and accent
// ignored, and the pinned one goes first. Each pair left is settled by its pin, so the direction
// changes nothing.
TEST_F(StorageOrderingTest, SearchTextRanksTitleThenFileNameThenPrefix) {
    const auto notes = make({{"rest.md", "Other", 1, -1, false},
                             {"idea.md", "Something", 2, -1, false},
                             {"zz.md", "Ídea board", 3, -1, false},
                             {"yy.md", "idea", 4, -1, false},
                             {"IDEAS.md", "Plans", 5, -1, true},
                             {"xx.md", "More", 6, -1, true}});
    EXPECT_EQ(sorted(notes, SortBy::modificationDate, SortDirection::asc, QStringLiteral("idea")),
              (QStringList{"idea", "Something", "Plans", "Ídea board", "More", "Other"}));
    EXPECT_EQ(sorted(notes, SortBy::modificationDate, SortDirection::desc, QStringLiteral("idea")),
              (QStringList{"idea", "Something", "Plans", "Ídea board", "More", "Other"}));
}

// The order as one stable sort of (match rank, pinned first, key in its direction) gives it, with
// each date read as milliseconds where it is compared: random libraries with many equal dates,
// local and UTC times, missing and distant dates, locked packs and search texts, sorted by every
// key. The registry's filter sorts its answers the same from the keys it keeps, after the notes
// changed since it kept them.
TEST_F(StorageOrderingTest, OrdersAsAStableSortOfTheKeys) {
    const QString filters[] = {QString(), QStringLiteral("idea"), QStringLiteral("b")};
    const QStringList words{"idea", "Idea", "ídea", "b", "B 2", "b 10", "plan", "IDEAS"};
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // Draws from few values on purpose, so that equal dates are common. The results are a missing
    // date, the year 1, local times a few milliseconds apart, or whole seconds, half of them moved
    // back about 158 years to before the epoch, where milliseconds are negative.
    const auto dateOf = [&](std::mt19937 &random) -> std::optional<QDateTime> {
        switch (random() % 8) {
        case 0: return std::nullopt;
        case 1: return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
        case 2: return start.addMSecs(qint64(random() % 5)).toLocalTime();
        default: return start.addMSecs(qint64(random() % 5) * 1000 - qint64(random() % 2) * 5'000'000'000'000LL);
        }
    };
    // Smaller is better. For "idea", an equal title with another file name gives 0 + 2 + 0 = 2, an
    // equal file name alone 4 + 0 + 0 = 4, a mere prefix 4 + 2 + 0 = 6 and no match 7. Without a
    // filter all notes tie at 0, and the pin decides next.
    const auto rankOf = [](const Note &note, const QString &filter) {
        if (filter.isEmpty())
            return 0;
        const QString folded = foldForSearch(filter);
        const bool prefix = foldForSearch(note.title()).startsWith(folded) || foldForSearch(note.fileName()).startsWith(folded);
        return (note.title() == filter ? 0 : 4) + (note.fileName() == filter ? 0 : 2) + (prefix ? 0 : 1);
    };
    // The C locale has no ordering of numbers by value, so English takes its place where the
    // system reports it.
    QCollator collator(QLocale::system().language() == QLocale::C ? QLocale(QLocale::English) : QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // A missing or invalid date becomes the smallest number, so it comes before even the year 1,
    // and two missing dates are equal.
    const auto millis = [](const std::optional<QDateTime> &date) {
        return date && date->isValid() ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };

    // One key, or all of them.
    const auto change = [&](Note &note, std::mt19937 &random, int key) {
        if (key < 0 || key == 0)
            note.setModifiedLocalAt(dateOf(random).value_or(start));
        if (key < 0 || key == 1)
            note.setCreationDate(dateOf(random));
        if (key < 0 || key == 2)
            note.setTitle(words.at(qsizetype(random() % words.size())));
        if ((key < 0 && random() % 3 == 0) || key == 3)
            note.setFileName(words.at(qsizetype(random() % words.size())));
        if (key < 0 || key == 4)
            note.setIsPinned(random() % 4 == 0);
        if (key < 0 || key == 5)
            note.setContainer(random() % 6 == 0 ? NoteContainer::encryptedTextPack : NoteContainer::none);
    };
    // A locked note is sorted by its file name in place of its title.
    const auto titleOf = [](const Note &note) { return note.isEncryptedAndLocked() ? note.fileName() : note.title(); };

    Storage &storage = Storage::shared();
    std::mt19937 random(3205);
    for (int round = 0; round < 300; ++round) {
        QList<std::shared_ptr<Note>> notes;
        // From 0 to 39 notes, so empty and single-note lists are tried too.
        const int count = int(random() % 40);
        for (int i = 0; i < count; ++i) {
            // The index tells apart notes that drew the same word, as in idea0.md and idea7.md.
            const QString name = words.at(qsizetype(random() % words.size())) + QString::number(i) + QStringLiteral(".md");
            auto note = std::make_shared<Note>(QUrl::fromLocalFile(folder->url.toLocalFile() + u'/' + name), folder,
                                               dateOf(random).value_or(start));
            change(*note, random, -1);
            // Folded now: a fold made later would have the filter copy the note again.
            note->refreshFoldedSearchText();
            notes.append(note);
        }
        // Registers the notes and runs the filter once over all of them, so that the registry has
        // kept their sort keys before the changes below.
        storage.setNoteList(notes);
        SearchQuery all;
        all.setType(SidebarItemType::All);
        (void)storage.filterAndSortNotes(all);
        // About a third of the notes now change one property each. An answer built from the kept
        // keys alone would still show the old order.
        for (const auto &note : notes) {
            if (random() % 3 == 0)
                change(*note, random, int(random() % 6));
        }
        for (const SortBy by : {SortBy::none, SortBy::modificationDate, SortBy::creationDate, SortBy::title}) {
            for (const SortDirection direction : {SortDirection::asc, SortDirection::desc}) {
                for (const QString &filter : filters) {
                    // Starts from the given order, which the stable sort keeps for notes that tie
                    // in everything.
                    QList<std::shared_ptr<Note>> expected = notes;
                    std::stable_sort(expected.begin(), expected.end(), [&](const auto &a, const auto &b) {
                        const int rankA = rankOf(*a, filter), rankB = rankOf(*b, filter);
                        if (rankA != rankB)
                            return rankA < rankB;
                        if (a->isPinned() != b->isPinned())
                            return a->isPinned();
                        int order = 0;
                        if (by == SortBy::title) {
                            order = collator.compare(titleOf(*a), titleOf(*b));
                        } else {
                            const qint64 x = millis(by == SortBy::creationDate ? a->creationDate() : a->modifiedLocalAt());
                            const qint64 y = millis(by == SortBy::creationDate ? b->creationDate() : b->modifiedLocalAt());
                            order = x < y ? -1 : x > y ? 1 : 0;
                        }
                        // Descending asks for greater instead of reversing the result, so equal
                        // keys answer false both ways and stay in their order.
                        return direction == SortDirection::desc ? order > 0 : order < 0;
                    });
                    SearchQuery query;
                    query.sortBy = by;
                    query.sortDirection = direction;
                    query.setFilter(filter);
                    // The direct sort is checked first, on the plain list and without a type in
                    // the query.
                    ASSERT_EQ(storage.sortNotes(notes, nullptr, query), expected)
                        << "round " << round << ", by " << int(by) << ", " << int(direction) << ", " << qPrintable(filter);

                    query.setType(SidebarItemType::All);
                    // Which notes fit is taken from filterNotes(), so this part tests the order
                    // alone: the fitting notes have to come out as they stand in the expected
                    // list.
                    const QList<std::shared_ptr<Note>> fitting = storage.filterNotes(query);
                    QList<std::shared_ptr<Note>> listed;
                    std::copy_if(expected.cbegin(), expected.cend(), std::back_inserter(listed),
                                 [&](const auto &note) { return fitting.contains(note); });
                    ASSERT_EQ(storage.filterAndSortNotes(query), listed)
                        << "round " << round << ", by " << int(by) << ", " << int(direction) << ", " << qPrintable(filter);
                }
            }
        }
    }
    // Leaves the shared registry without the notes of the last round.
    storage.setNoteList({});
}

// The operation is cancelled before the sort begins. The notes come back complete and in the order
// given.
TEST_F(StorageOrderingTest, ACancelledSortStopsEarly) {
    const auto notes = make({{"b.md", "B", 2, -1, false}, {"a.md", "A", 1, -1, false}});
    Operation operation([](Operation &) {});
    operation.cancel();
    SearchQuery query;
    EXPECT_EQ(Storage::shared().sortNotes(notes, &operation, query), notes);
}

TEST_F(StorageOrderingTest, CurrentQueryTakesItsOrderFromFolderRowOrSettings) {
    Storage &storage = Storage::shared();
    // The settings are the last resort. They differ from the folders made below, creation date and
    // descending, so each check shows which source was used.
    UserDefaultsManagement::setSort(SortBy::creationDate);
    UserDefaultsManagement::setSortDirection(true);

    auto sorted = registeredFolder();
    sorted->settings.sortBy = SortBy::title;
    sorted->settings.sortDirection = SortDirection::asc;
    auto unsorted = registeredFolder();
    // A folder without a key of its own takes both key and direction from the settings: its
    // ascending direction is ignored, and the query comes out descending.
    unsorted->settings.sortBy = SortBy::none;
    unsorted->settings.sortDirection = SortDirection::asc;
    auto allNotes = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir()), std::nullopt,
                                              false, nullptr, false, false, true);
    allNotes->settings.sortBy = SortBy::modificationDate;
    allNotes->settings.sortDirection = SortDirection::asc;

    SearchQuery query;
    query.projects = {sorted};
    storage.setSearchQuery(query);
    EXPECT_EQ(storage.searchQuery().sortBy, SortBy::title);
    EXPECT_EQ(storage.searchQuery().sortDirection, SortDirection::asc);

    query.projects = {unsorted};
    storage.setSearchQuery(query);
    EXPECT_EQ(storage.getSortByState(), SortBy::creationDate);
    EXPECT_EQ(storage.searchQuery().sortDirection, SortDirection::desc);

    // Without folders in the query the sidebar row decides. The row for all notes takes its order
    // from allNotesProject, and falls back to the settings as long as that is null.
    query.projects.clear();
    query.setType(SidebarItemType::All);
    storage.setSearchQuery(query);
    EXPECT_EQ(storage.getSortByState(), SortBy::creationDate);
    storage.allNotesProject = allNotes;
    // The same query is stored again, now that the virtual folder is set, and this time takes that
    // folder's key and direction.
    storage.setSearchQuery(query);
    EXPECT_EQ(storage.getSortByState(), SortBy::modificationDate);
    EXPECT_EQ(storage.searchQuery().sortDirection, SortDirection::asc);
    // The to-do row has a virtual folder of its own, and none is set.
    query.setType(SidebarItemType::Todo);
    storage.setSearchQuery(query);
    EXPECT_EQ(storage.getSortByState(), SortBy::creationDate);
    // The registry outlives the test, so it must not keep this test's virtual folder.
    storage.allNotesProject = nullptr;

    // The stored query is a copy.
    query.setFilter(QStringLiteral("changed"));
    EXPECT_TRUE(storage.searchQuery().filter.isEmpty());
    EXPECT_EQ(storage.searchQuery().type, SidebarItemType::Todo);
}

} // namespace
