/*
 * Works out which tag rows vanish, change or return when tags are renamed or removed. It handles
 * names only, with no shared state, and matches tags at or below a name without regard to case.
 */
#include "core/Business/TagEditing.h"

#include "core/Extensions/TagPaths.h"

#include <algorithm>

namespace TagEditing {

// An empty name counts as well, since all_of is true for no characters.
bool namesNoTag(const QString &name) {
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == u'#' || c == u'/' || c.isSpace(); });
}

QStringList otherSpellings(const QStringList &inScope, const QStringList &removed) {
    QStringList spellings;
    for (const QString &tag : inScope) {
        const bool exact = std::any_of(removed.cbegin(), removed.cend(), [&](const QString &name) { return tag == name; });
        const bool alike = std::any_of(removed.cbegin(), removed.cend(), [&](const QString &name) {
            return isTagAtOrBelow(tag, name, Qt::CaseInsensitive);
        });
        if (alike && !exact)
            spellings.append(tag);
    }
    return spellings;
}

// Renaming "work/plan" to "job" with "Work/Plan/q1" and "work/notes" in scope gives "job/q1",
// keeping the tail's own case, and brings "work/notes" back if its top row goes.
Rename rename(const QStringList &oldNames, const QString &name, const QStringList &inScope) {
    const QString plain = name.startsWith(u'#') ? name.mid(1) : name;
    Rename result;
    result.marked = u'#' + plain;
    for (const QString &old : oldNames) {
        // Starts with the old name's own top row, so that row goes even when no tag in scope
        // matches.
        QSet<QString> touched{firstPathPart(old)};
        for (const QString &each : inScope) {
            if (isTagAtOrBelow(each, old, Qt::CaseInsensitive)) {
                result.newNames.append(plain + each.mid(old.size()));
                touched.insert(firstPathPart(each));
            }
        }
        // The rest below the same top-level nodes comes back once those rows are gone.
        for (const QString &each : inScope) {
            if (touched.contains(firstPathPart(each)) && !isTagAtOrBelow(each, old, Qt::CaseInsensitive))
                result.newNames.append(each);
        }
        result.roots.unite(touched);
    }
    return result;
}

bool touches(bool textChanged, const QStringList &noteTags, const QStringList &names) {
    // Unlike the renaming above, this compares exact spellings, case included.
    return textChanged
           || std::any_of(names.cbegin(), names.cend(), [&](const QString &name) { return noteTags.contains(name); });
}

} // namespace TagEditing
