/*
 * Checks the name logic behind renaming and removing tags, which works on plain lists of strings
 * and needs no registry or notes. A table of cases drives the rename and removal tests, with the
 * case name printed on failure.
 */
#include "core/Business/TagEditing.h"

#include <gtest/gtest.h>

namespace {

// A set has no fixed order, so it is sorted before comparing. The sort is case-sensitive with
// capitals first, which is why "WORK", "Work", "work" is the expected order.
QStringList sorted(QSet<QString> set) {
    QStringList list = set.values();
    list.sort();
    return list;
}

} // namespace

TEST(TagEditing, RenameRebuildsTheTouchedTopLevelRows) {
    struct Case {
        const char *name;
        QStringList oldNames;
        QString newName;
        QStringList inScope;
        QStringList roots;
        // Follows the order of inScope and keeps duplicates: "Work", "work", "WORK/x" become
        // "job", "job", "job/x".
        QStringList newNames;
    };
    // Tags under an untouched top-level tag are left out of newNames, as "home" is, but untouched
    // siblings stay: renaming "work/plan" still lists "work/notes" and "work". The roots come from
    // the old names, so "work" is a root even when only "workshop" is in scope.
    const Case cases[] = {
        {"a top-level tag", {"work"}, "job", {"work", "home"}, {"work"}, {"job"}},
        {"the new name's mark is dropped", {"work"}, "#job", {"work"}, {"work"}, {"job"}},
        {"the tags below follow", {"work"}, "job", {"work/plan", "work", "home"}, {"work"}, {"job/plan", "job"}},
        {"a nested tag keeps its siblings", {"work/plan"}, "todo", {"work/plan", "work/notes", "work"},
         {"work"}, {"todo", "work/notes", "work"}},
        {"every letter case is renamed", {"work"}, "job", {"Work", "work", "WORK/x"},
         {"WORK", "Work", "work"}, {"job", "job", "job/x"}},
        {"a longer name is no tag below", {"work"}, "job", {"workshop"}, {"work"}, {}},
        {"two tags at once", {"a", "b"}, "c", {"a", "b/x", "d"}, {"a", "b"}, {"c", "c/x"}},
    };
    for (const Case &c : cases) {
        const TagEditing::Rename rename = TagEditing::rename(c.oldNames, c.newName, c.inScope);
        // The marked form carries a single "#", whether or not the new name was typed with one.
        EXPECT_EQ(rename.marked, QStringLiteral("#") + (c.newName.startsWith(u'#') ? c.newName.mid(1) : c.newName)) << c.name;
        EXPECT_EQ(sorted(rename.roots), c.roots) << c.name;
        EXPECT_EQ(rename.newNames, c.newNames) << c.name;
    }
}

TEST(TagEditing, RemovalTakesOtherSpellingsAndWhatLiesBelow) {
    struct Case {
        const char *name;
        QStringList inScope;
        QStringList removed;
        QStringList expected;
    };
    // Matching ignores letter case and reaches below a tag at a slash, so "workshop" is not below
    // "work". Exact names from the removed list are not reported again, as "a" and "a/b" show.
    const Case cases[] = {
        {"another letter case", {"Work", "work", "home"}, {"work"}, {"Work"}},
        {"below another spelling", {"Work/plan", "work"}, {"work"}, {"Work/plan"}},
        {"below the same spelling", {"work/plan", "work"}, {"work"}, {"work/plan"}},
        {"a longer name stays", {"workshop"}, {"work"}, {}},
        {"names removed are left out", {"a", "a/b"}, {"a", "a/b"}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TagEditing::otherSpellings(c.inScope, c.removed), c.expected) << c.name;
}

TEST(TagEditing, NamesOfMarksAloneAreRefused) {
    // Marks, slashes and white space do not make a name, however they are combined; one other
    // character, even the digit in "#1", does.
    for (const char *name : {"", "#", "##", "/", "# / #", "\t"})
        EXPECT_TRUE(TagEditing::namesNoTag(QString::fromUtf8(name))) << name;
    for (const char *name : {"a", "#a", "a/b", "/a/", "#1"})
        EXPECT_FALSE(TagEditing::namesNoTag(QString::fromUtf8(name))) << name;
}

TEST(TagEditing, ANoteIsTouchedByAChangedTextOrAListedTag) {
    const QStringList names{"work", "home"};
    EXPECT_TRUE(TagEditing::touches(true, {}, names));
    EXPECT_TRUE(TagEditing::touches(false, {"travel", "home"}, names));
    // Listed tags are compared exactly: neither another letter case nor a tag below counts.
    EXPECT_FALSE(TagEditing::touches(false, {"travel", "Work", "work/plan"}, names));
}
