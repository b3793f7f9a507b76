/*
 * Checks how a search query decides whether a note fits, and that the storage registry's filter
 * over the whole library gives the same answer. Filter text is split into terms, which are looked
 * for in a note's text and file name, while the sidebar kind, the selected folders and the tags
 * narrow the choice. The fixture supplies an ordinary, a trash, a hidden and a locked folder for
 * the notes to live in. The later tests search, change a note, a folder, a setting or the list,
 * and search again, so that nothing remembered from the first search may show in the second.
 * Registry and settings are shared by the whole process, which is why tests put them back at the
 * end.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/SearchQuery.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/UserDefaultsManagement.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace NoteTestSupport;

namespace {

TEST(SearchQuery, FilterTextBecomesTerms) {
    struct Case {
        QString text;
        QString filter;
        QStringList terms;
    };
    // Text wholly in quotes is one term, and the filter loses the quotes too. A lone quote or an
    // empty pair encloses nothing and is taken literally. Other text is split at spaces with the
    // empty pieces dropped, while the filter stays as typed; blanks alone give an empty list of
    // terms.
    const Case cases[] = {
        {QStringLiteral("\"two words\""), QStringLiteral("two words"), {QStringLiteral("two words")}},
        {QStringLiteral("\""), QStringLiteral("\""), {QStringLiteral("\"")}},
        {QStringLiteral("\"\""), QStringLiteral("\"\""), {QStringLiteral("\"\"")}},
        {QStringLiteral("  one   two "), QStringLiteral("  one   two "), {QStringLiteral("one"), QStringLiteral("two")}},
        {QStringLiteral("   "), QStringLiteral("   "), {}},
        {QString(), QString(), {}},
    };
    for (const Case &c : cases) {
        SearchQuery query;
        query.setFilter(c.text);
        EXPECT_EQ(query.filter, c.filter) << c.text.toStdString();
        EXPECT_EQ(query.terms, c.terms) << c.text.toStdString();
    }
    SearchQuery query;
    query.setFilter(QStringLiteral("x"));
    query.dropFilter();
    // No terms at all is a different state from the empty list that blank text gives: the optional
    // holds no value.
    EXPECT_FALSE(query.terms);
    EXPECT_TRUE(query.filter.isEmpty());
}

// A tag belongs to a selected one if it is equal or continues it after a slash, so "work/jobs" is
// below "work" but "workshop" is not. With nothing selected, no tag belongs.
TEST(SearchQuery, TagsBelowASelectedTag) {
    const QStringList selected{QStringLiteral("work")};
    EXPECT_TRUE(SearchQuery::contains(QStringLiteral("work"), selected));
    EXPECT_TRUE(SearchQuery::contains(QStringLiteral("work/jobs"), selected));
    EXPECT_FALSE(SearchQuery::contains(QStringLiteral("workshop"), selected));
    EXPECT_FALSE(SearchQuery::contains(QStringLiteral("work"), {}));
}

class SearchQueryFit : public ::testing::Test {
protected:
    void SetUp() override {
        // Tag rows fit no note while inline tags are off, so the setting is switched on before
        // each test and not left to what ran earlier.
        UserDefaultsManagement::setInlineTags(true);
        folder = registeredFolder();
        trash = registeredFolder(false, true);
        hidden = registeredFolder();
        hidden->settings.showInCommon = false;
        locked = registeredFolder();
        // Encrypted without a password means locked; SidebarKinds later sets a password to open
        // the folder.
        locked->isEncrypted = true;
    }

    // Text and tags are set directly on the note, so a test decides exactly what a search can find
    // in it.
    std::shared_ptr<Note> note(const std::shared_ptr<Project> &in, const char *name, const char *text = "",
                               QStringList tags = {}) {
        auto made = std::make_shared<Note>(appendingUrl(in->url, name), in);
        made->setContent(AttributedString(QString::fromUtf8(text)));
        made->setTags(tags);
        return made;
    }

    // An empty filter skips setFilter, which leaves the terms without a value. That is the state
    // of a query nobody has typed into, unlike a filter of blanks.
    static SearchQuery query(std::optional<SidebarItemType> type, const QString &filter = {}) {
        SearchQuery q;
        q.type = type;
        if (!filter.isEmpty())
            q.setFilter(filter);
        return q;
    }

    std::shared_ptr<Project> folder, trash, hidden, locked;
};

TEST_F(SearchQueryFit, SearchTextIgnoresCaseAndAccentsAndLooksAtTheFileName) {
    const auto cafe = note(folder, "menu.md", "Le Café de FLORE");
    const auto byName = note(folder, "Groceries list.md", "eggs");
    const auto apart = note(folder, "apart.md", "two things, words");
    struct Case {
        const char *filter;
        std::shared_ptr<Note> note;
        bool fits;
    };
    // Every term has to be found, but each may be found in a different place: "list eggs" takes
    // one word from the file name and the other from the text. In quotes the words must stand
    // together, so "two words" in quotes misses "two things, words" while the same words unquoted
    // fit. Blanks give no terms and exclude nothing.
    const Case cases[] = {
        {"cafe", cafe, true},      {"CAFÉ flore", cafe, true},   {"café bistro", cafe, false},
        {"grocer", byName, true},  {"list eggs", byName, true},  {"milk", byName, false},
        {"\"two words\"", apart, false}, {"two words", apart, true}, {"\"two things\"", apart, true},
        {"   ", apart, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(query(SidebarItemType::All, QString::fromUtf8(c.filter)).isFit(*c.note), c.fits) << c.filter;
    }
    // Terms set without setFilter are folded too.
    SearchQuery direct = query(SidebarItemType::All);
    // The filter must not be empty for the next checks: with text in the filter but no terms, the
    // query fits nothing, as the last line shows.
    direct.filter = QStringLiteral("x");
    direct.terms = QStringList{QStringLiteral("FLÓRE")};
    EXPECT_TRUE(direct.isFit(*cafe));
    direct.terms.reset();
    EXPECT_FALSE(direct.isFit(*cafe));
}

TEST_F(SearchQueryFit, SidebarKinds) {
    auto main = Storage::shared().getDefault();
    const auto plain = note(folder, "plain.md", "text", {QStringLiteral("a")});
    const auto untagged = note(folder, "untagged.md", "text");
    const auto inbox = note(main, "inbox.md", "text");
    const auto binned = note(trash, "binned.md", "text");
    const auto invisible = note(hidden, "invisible.md", "text");
    const auto secret = note(locked, "secret.md", "text");
    auto todo = note(folder, "todo.md", "- [ ] task");
    todo->modifyContent([](AttributedString &text) { text.addAttribute(AttributedStringKey::todo, 0, TextRange(0, 1)); });

    SearchQuery inFolder = query(SidebarItemType::Project);
    inFolder.projects = {folder};
    SearchQuery lockedFolder = query(SidebarItemType::Project);
    lockedFolder.projects = {locked};

    struct Case {
        const char *what;
        SearchQuery query;
        QList<std::shared_ptr<Note>> fitting;
    };
    // The expected lists below follow this order, since both ways of filtering keep the order of
    // the notes they are given.
    const QList<std::shared_ptr<Note>> all{plain, untagged, inbox, binned, invisible, secret, todo};
    // The hidden folder's note is left out of All but still counts as untagged. Notes in the trash
    // or in a locked folder appear in neither, and a locked folder shows nothing even when it is
    // itself selected. A query without a kind fits no note.
    const Case cases[] = {
        {"all", query(SidebarItemType::All), {plain, untagged, inbox, todo}},
        {"inbox", query(SidebarItemType::Inbox), {inbox}},
        {"trash", query(SidebarItemType::Trash), {binned}},
        {"untagged", query(SidebarItemType::Untagged), {untagged, inbox, invisible, todo}},
        {"todo", query(SidebarItemType::Todo), {todo}},
        {"folder", inFolder, {plain, untagged, todo}},
        {"locked folder", lockedFolder, {}},
        {"nothing selected", query(std::nullopt), {}},
    };
    // One note at a time and the registry's whole-library filter agree.
    Storage::shared().setNoteList(all);
    for (const Case &c : cases) {
        QList<std::shared_ptr<Note>> fitting;
        for (const auto &n : all) {
            if (c.query.isFit(*n))
                fitting.append(n);
        }
        EXPECT_EQ(fitting, c.fitting) << c.what;
        EXPECT_EQ(Storage::shared().filterNotes(c.query), c.fitting) << c.what;
    }
    Storage::shared().setNoteList({});
    // A password on the folder is enough to open it: the same query, not built anew, now fits the
    // note.
    locked->password = QStringLiteral("open");
    EXPECT_TRUE(lockedFolder.isFit(*secret));
    locked->password.reset();
}

TEST_F(SearchQueryFit, NestedTagsInAnyOrAllMode) {
    const auto parent = note(folder, "x.md", "", {QStringLiteral("X")});
    const auto child = note(folder, "xc.md", "", {QStringLiteral("X/child"), QStringLiteral("Y")});
    const auto longer = note(folder, "xl.md", "", {QStringLiteral("Xylophone")});
    const auto both = note(folder, "xy.md", "", {QStringLiteral("X"), QStringLiteral("Y")});

    // A tag row shows the notes of the selected folders.
    SearchQuery any = query(SidebarItemType::Tag);
    any.projects = {folder};
    any.tags = {QStringLiteral("X")};
    EXPECT_TRUE(any.isFit(*parent));
    // "X/child" lies below the selected "X", whereas "Xylophone" only begins with the same letter.
    EXPECT_TRUE(any.isFit(*child));
    EXPECT_FALSE(any.isFit(*longer));

    SearchQuery every = query(SidebarItemType::Tag);
    every.projects = {folder};
    every.tags = {QStringLiteral("X"), QStringLiteral("Y")};
    // In this mode a note needs each selected tag itself. The child note has "Y" but only
    // "X/child", and a tag below "X" does not stand in for "X" here as it does in the other mode.
    every.tagsModifierAnd(true);
    EXPECT_TRUE(every.isFit(*both));
    EXPECT_FALSE(every.isFit(*child));

    // The note keeps its tag; the setting alone makes the tag row empty.
    UserDefaultsManagement::setInlineTags(false);
    EXPECT_FALSE(any.isFit(*parent));
    UserDefaultsManagement::setInlineTags(true);
}

TEST_F(SearchQueryFit, EditedTextIsSearchedAnew) {
    const auto edited = note(folder, "edited.md", "first words");
    const SearchQuery first = query(SidebarItemType::All, QStringLiteral("first"));
    const SearchQuery second = query(SidebarItemType::All, QStringLiteral("second"));
    EXPECT_TRUE(first.isFit(*edited));
    // Replaces the five characters of "first", giving "second words". The query has already looked
    // at this note once, so text prepared for that search must not be used again.
    edited->modifyContent([](AttributedString &text) { text.replaceCharacters(TextRange(0, 5), QStringLiteral("second")); });
    EXPECT_FALSE(first.isFit(*edited));
    EXPECT_TRUE(second.isFit(*edited));
}

// The registry's filter keeps its own copy of the notes: every later change must reach it.
TEST_F(SearchQueryFit, LibraryFilterSeesChangesSinceTheLastSearch) {
    Storage &storage = Storage::shared();
    const auto apple = note(folder, "one.md", "an apple a day");
    const auto pear = note(folder, "two.md", "a pear");
    const auto zebra = note(folder, "zebra.md", "stripes", {QStringLiteral("animal")});
    storage.setNoteList({apple, pear, zebra});
    const SearchQuery apples = query(SidebarItemType::All, QStringLiteral("apple"));
    const SearchQuery zebras = query(SidebarItemType::All, QStringLiteral("zebra"));
    SearchQuery animals = query(SidebarItemType::Tag);
    animals.projects = {folder};
    animals.tags = {QStringLiteral("animal")};
    using Notes = QList<std::shared_ptr<Note>>;
    EXPECT_EQ(storage.filterNotes(apples), Notes{apple});

    pear->setContent(AttributedString(QStringLiteral("apple and pear")));
    EXPECT_EQ(storage.filterNotes(apples), (Notes{apple, pear}));
    // Position 3 and length 5 cover "apple", so the text becomes "an orange a day" and only the
    // pear note still matches.
    apple->modifyContent([](AttributedString &text) { text.replaceCharacters(TextRange(3, 5), QStringLiteral("orange")); });
    EXPECT_EQ(storage.filterNotes(apples), Notes{pear});

    // This note matches by its file name alone: its text is "stripes" and its tag "animal".
    // Renaming it therefore ends the match, while the tag query goes on finding it.
    EXPECT_EQ(storage.filterNotes(zebras), Notes{zebra});
    zebra->setName(QStringLiteral("quokka.md"));
    EXPECT_EQ(storage.filterNotes(zebras), Notes{});
    EXPECT_EQ(storage.filterNotes(animals), Notes{zebra});
    zebra->setTags({});
    EXPECT_EQ(storage.filterNotes(animals), Notes{});
    // The text still has "apple" in it, but All leaves out the trash, so the note moves from one
    // answer to the other.
    pear->setProject(trash);
    EXPECT_EQ(storage.filterNotes(apples), Notes{});
    EXPECT_EQ(storage.filterNotes(query(SidebarItemType::Trash)), Notes{pear});

    // Changes of the list itself, a note listed twice among them.
    const auto late = note(folder, "late apple.md");
    // This note has no text and is found by its name.
    storage.add(late);
    EXPECT_EQ(storage.filterNotes(apples), Notes{late});
    // The apple note now speaks of an orange and drops out. The late note is listed twice and is
    // answered twice, as duplicates are not merged.
    storage.setNoteList({late, apple, late});
    EXPECT_EQ(storage.filterNotes(apples), (Notes{late, late}));

    // Answers outlive the registry's list they came from.
    const Notes kept = storage.filterNotes(apples);
    storage.setNoteList({});
    EXPECT_EQ(storage.filterNotes(apples), Notes{});
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.first()->name(), QStringLiteral("late apple.md"));
}

// An answer asked again is kept, but not past a change of what it was worked out from beyond the
// notes themselves: the folders' state, a removal, a setting.
TEST_F(SearchQueryFit, RepeatedSearchSeesFolderSettingAndListChanges) {
    Storage &storage = Storage::shared();
    const auto apple = note(folder, "one.md", "an apple", {QStringLiteral("fruit")});
    const auto other = note(folder, "two.md", "an apple too", {QStringLiteral("fruit")});
    storage.setNoteList({apple, other});
    const SearchQuery apples = query(SidebarItemType::All, QStringLiteral("apple"));
    SearchQuery fruit = query(SidebarItemType::Tag);
    fruit.projects = {folder};
    fruit.tags = {QStringLiteral("fruit")};
    using Notes = QList<std::shared_ptr<Note>>;
    // Both notes fit both queries at the start, so each row begins with two hits. The undo step
    // has to bring that back, because the rows share the notes, the folder and the settings.
    struct Case {
        const char *what;
        SearchQuery query;
        std::function<void()> change, undo;
        Notes after;
    };
    const Case cases[] = {
        {"folder locked", apples, [&] { folder->isEncrypted = true; }, [&] { folder->isEncrypted = false; }, {}},
        {"folder hidden", apples, [&] { folder->settings.showInCommon = false; },
         [&] { folder->settings.showInCommon = true; }, {}},
        {"inline tags off", fruit, [] { UserDefaultsManagement::setInlineTags(false); },
         [] { UserDefaultsManagement::setInlineTags(true); }, {}},
        {"note removed", apples, [&] { storage.removeBy(other); }, [&] { storage.add(other); }, {apple}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(storage.filterAndSortNotes(c.query).size(), 2) << c.what;
        // Asked a second time with nothing changed, so that a kept answer may be in use when the
        // change comes.
        EXPECT_EQ(storage.filterAndSortNotes(c.query).size(), 2) << c.what;
        c.change();
        EXPECT_EQ(storage.filterAndSortNotes(c.query), c.after) << c.what;
        c.undo();
        // The undo is a change as well: an answer kept from the changed state must not be given
        // now.
        EXPECT_EQ(storage.filterAndSortNotes(c.query).size(), 2) << c.what;
    }
    storage.setNoteList({});
}

} // namespace
