/*
 * Decides whether a note belongs in the list by its folder, its tags, its to-do mark and the
 * search text. setFilter() splits and folds the text once; folderFit() and searchTerms() work out
 * what does not depend on the single note. The isFit() with four arguments combines these with the
 * note's own fields, and the shorter overloads end up there after making both anew. A loop over
 * many notes should therefore prepare them once and call the longest form.
 */
#include "core/Business/SearchQuery.h"

#include "core/Business/Note.h"
#include "core/Business/NoteSearchFields.h"
#include "core/Business/Project.h"
#include "core/Extensions/SearchFolding.h"
#include "core/UserDefaultsManagement.h"

#include <algorithm>

void SearchQuery::setFilter(const QString &text) {
    const bool quoted = text.startsWith(u'"') && text.endsWith(u'"');
    // A lone quote character has size 1, so the length is held at 0. It and a bare pair of quotes
    // leave `inner` empty and are searched as plain text.
    const QString inner = quoted ? text.mid(1, std::max<qsizetype>(0, text.size() - 2)) : QString();
    if (quoted && !inner.isEmpty()) {
        filter = inner;
        terms = QStringList{inner};
    } else {
        filter = text;
        terms = text.split(u' ', Qt::SkipEmptyParts);
    }
    // These copies share their buffers with `terms`, which is how foldedTerms() later sees that
    // the folded list still belongs to them.
    m_termsSource = *terms;
    m_foldedTerms.clear();
    for (const QString &term : *terms)
        m_foldedTerms.append(foldForSearch(term));
}

void SearchQuery::dropFilter() {
    // Unset differs from an empty list: isFit() rejects a note when there is a filter text but
    // `terms` is unset.
    terms.reset();
    filter.clear();
    m_termsSource.clear();
    m_foldedTerms.clear();
}

bool SearchQuery::contains(const QString &tag, const QStringList &tags) {
    return std::any_of(tags.cbegin(), tags.cend(), [&](const QString &selected) {
        // The slash keeps whole parts apart: selecting work matches work/alpha but not workshop.
        return tag == selected || tag.startsWith(selected + u'/');
    });
}

// `terms` must be set. `scratch` belongs to the caller because the result may refer to it, and
// because a const query used by several threads must not write its own members.
const QStringList &SearchQuery::foldedTerms(QStringList &scratch) const {
    // Terms assigned directly rather than through setFilter are folded here. Compared by their
    // buffers, which every copy of the query shares, even one whose list was copied anew.
    const auto sameBuffer = [](const QString &a, const QString &b) {
        return a.constData() == b.constData() && a.size() == b.size();
    };
    if (std::equal(terms->cbegin(), terms->cend(), m_termsSource.cbegin(), m_termsSource.cend(), sameBuffer))
        return m_foldedTerms;
    for (const QString &term : *terms)
        scratch.append(foldForSearch(term));
    return scratch;
}

bool SearchQuery::isFit(const Note &note) const {
    return isFit(NoteSearchFields::of(note), note);
}

bool SearchQuery::isFit(const NoteSearchFields &fields, const Note &note) const {
    const Project *folder = fields.project.get();
    return folder && isFit(fields, note, folderFit(*folder), searchTerms());
}

SearchQuery::FolderFit SearchQuery::folderFit(const Project &folder) const {
    const bool isTrashKind = type == SidebarItemType::Trash;
    // Trashed folders are allowed only for Trash and the others only outside it; a locked folder
    // is never allowed.
    return {folder.isTrash == isTrashKind && !folder.isLocked(), fitsSidebarKind(folder)};
}

std::vector<FoldedTerm> SearchQuery::searchTerms() const {
    std::vector<FoldedTerm> made;
    if (!terms)
        return made;
    QStringList scratch;
    const QStringList &folded = foldedTerms(scratch);
    made.reserve(size_t(folded.size()));
    for (const QString &term : folded)
        made.emplace_back(term);
    return made;
}

bool SearchQuery::isFit(const NoteSearchFields &fields, const Note &note, FolderFit folder,
                        const std::vector<FoldedTerm> &searchTerms) const {
    // Every step must hold, so the cheap ones go first and the text search comes last.
    if (!fields.hasName || !folder.allowed || !fields.project)
        return false;
    // The folder's kind may fail only for a note without tags while Untagged is selected.
    if (!folder.kind && !(type == SidebarItemType::Untagged && fields.tags.isEmpty()))
        return false;
    if (!fitsTags(fields.tags))
        return false;
    const bool isTodoKind = type == SidebarItemType::Todo;
    if (filter.isEmpty() && !isTodoKind)
        return true;
    if (isTodoKind && !note.hasTodoAttribute())
        return false;
    if (filter.isEmpty())
        return true;
    if (!terms)
        return false;
    // A text of spaces only gives no terms, and all_of over none is true, so such a search hides
    // nothing.
    return std::all_of(searchTerms.cbegin(), searchTerms.cend(),
                       [&](const FoldedTerm &term) { return fields.contains(term); });
}

bool SearchQuery::fitsSidebarKind(const Project &folder) const {
    // An untagged note fits Untagged whatever its folder: isFit asks that of the note itself.
    if (type == SidebarItemType::All && folder.isVisibleInCommon())
        return true;
    if (type == SidebarItemType::Inbox && folder.isDefault)
        return true;
    if (type == SidebarItemType::Trash)
        return true;
    if (type == SidebarItemType::Todo && folder.settings.showInCommon)
        return true;
    if (!UserDefaultsManagement::inlineTags() && !tags.isEmpty())
        return true;
    // Inbox must stop here: a folder that is not the default one may not get in through `projects`
    // below.
    if (type == SidebarItemType::Inbox)
        return false;
    return std::any_of(projects.cbegin(), projects.cend(),
                       [&](const std::shared_ptr<Project> &selected) { return selected && selected->url == folder.url; });
}

bool SearchQuery::fitsTags(const QStringList &noteTags) const {
    if (tags.isEmpty())
        return true;
    if (!UserDefaultsManagement::inlineTags())
        return false;
    // One match is enough here, and a nested tag counts: work/alpha fits a selected work. In the
    // tagsAnd case below, each selected tag must be on the note exactly, so work/alpha does not
    // stand in for work.
    if (!tagsAnd)
        return std::any_of(noteTags.cbegin(), noteTags.cend(), [&](const QString &tag) { return contains(tag, tags); });
    return std::all_of(tags.cbegin(), tags.cend(), [&](const QString &tag) { return noteTags.contains(tag); });
}
