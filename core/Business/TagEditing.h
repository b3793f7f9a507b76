#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The rules of renaming and removing tags across notes, apart from the texts themselves (the
// marks are rewritten by Note::replace(), which leaves marks inside code alone).
namespace TagEditing {

// A name of nothing but "#", "/" and white space names no tag.
bool namesNoTag(const QString &name);

// The tags in scope at or below a removed one in any letter case, but for the removed names
// themselves ("Work" and "work/plan" when "work" goes): their rows are pruned once no note
// uses them.
QStringList otherSpellings(const QStringList &inScope, const QStringList &removed);

// What renaming the tags `oldNames` to `name` ("x" or "#x") does to the tag rows.
struct Rename {
    // The mark the notes' marks become: "#x".
    QString marked;
    // The top-level rows that go: those of the old names and of every spelling in scope that
    // the rename touches (it ignores case).
    QSet<QString> roots;
    // The tags whose rows come back: the renamed spellings, then the untouched rest below the
    // same top-level rows.
    QStringList newNames;
};
Rename rename(const QStringList &oldNames, const QString &name, const QStringList &inScope);

// A note's text changed, or it listed one of `names`: it reads its tags again and its row is
// redrawn.
bool touches(bool textChanged, const QStringList &noteTags, const QStringList &names);

} // namespace TagEditing
