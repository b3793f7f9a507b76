// The tag rows: built for the folder scope of the selection, kept in step with the notes,
// pruned and selected by path.
#include "app/View/SidebarOutlineView.h"

#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarSelectionModel.h"
#include "app/View/SidebarHost.h"
#include "core/Business/Note.h"
#include "core/Business/NoteSearchRevision.h"
#include "core/Business/Project.h"
#include "core/Business/QRTag.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"
#include "core/Extensions/TagPaths.h"
#include "core/UserDefaultsManagement.h"

#include <QHash>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

// Each tag once, in order of first appearance.
void appendOnce(QStringList &list, QSet<QString> &seen, const QStringList &tags) {
    // The caller keeps the set across calls, which makes the list unique over many notes: {a, b}
    // followed by {b, c} gives a, b, c.
    for (const QString &tag : tags) {
        if (!seen.contains(tag)) {
            seen.insert(tag);
            list.append(tag);
        }
    }
}

// Null for folders and system items, and for a tag node that has a parent.
std::shared_ptr<QRTag> topLevelNode(const SidebarEntry &entry) {
    const auto *tag = std::get_if<std::shared_ptr<QRTag>>(&entry);
    return tag && !(*tag)->getParent() ? *tag : nullptr;
}

} // namespace

// --- Row changes ---

void SidebarOutlineView::beginUpdates() {
    // Calls nest, and each needs its endUpdates. The callers here use a scope guard so that early
    // returns keep the count right.
    ++m_updateDepth;
}

void SidebarOutlineView::endUpdates() {
    // The flag is read and reset only when the outermost update ends; an inner end returns at the
    // depth test and leaves it set. Replacing all tags goes through depths 1, 2, 1, 0 and reports
    // one change at most.
    if (--m_updateDepth > 0 || !std::exchange(m_selectionChangedInUpdate, false))
        return;
    rowsChangedSelection();
}

void SidebarOutlineView::rowsChangedSelection() {
    // While the handler runs, it rebuilds tag rows itself; starting it again from here would nest
    // it.
    if (!m_handlingSelection)
        outlineViewSelectionDidChange();
}

// --- The tags in scope ---

QStringList SidebarOutlineView::getAllTags(const CollectedTags *collected) const {
    const QList<std::shared_ptr<SidebarItem>> items = getSidebarItems();
    const std::optional<QList<std::shared_ptr<Project>>> projects = getSidebarProjects();
    // Null when the last selected row is a folder or a tag, not only when nothing is selected.
    const std::shared_ptr<SidebarItem> last = m_model.item(selectedRow());
    const bool inbox = std::any_of(items.cbegin(), items.cend(),
                                   [](const auto &item) { return item->type == SidebarItemType::Inbox; });
    std::shared_ptr<SidebarItem> first;
    // The top row matters only when neither a folder nor a system row decides the scope: a sidebar
    // that starts with the Inbox then falls back to the default folder.
    if (const auto &top = m_model.sidebarItems(); top && !top->isEmpty()) {
        if (const auto *item = std::get_if<std::shared_ptr<SidebarItem>>(&top->first()))
            first = *item;
    }

    // The order of the cases decides mixed selections. A folder together with the Inbox gives
    // DefaultFolder, and a folder with All as the last row gives AllNotes. A last system row
    // without a usable folder matches no case and keeps AllNotes.
    enum class Scope { DefaultFolder, AllNotes, Folders };
    Scope scope = Scope::AllNotes;
    if (!projects && !last)
        scope = inbox || (first && first->type == SidebarItemType::Inbox) ? Scope::DefaultFolder : Scope::AllNotes;
    else if (inbox)
        scope = Scope::DefaultFolder;
    else if (last && last->type == SidebarItemType::All)
        scope = Scope::AllNotes;
    else if (projects)
        scope = Scope::Folders;

    QSet<QUrl> folders;
    if (scope == Scope::Folders) {
        for (const auto &project : *projects)
            folders.insert(project->url);
    } else {
        for (const auto &project : storage.getProjects()) {
            // For all notes, the trash and the folders set not to show in common are left out, so
            // a tag used only there gets no row.
            const bool wanted = scope == Scope::DefaultFolder ? project->isDefault
                                                              : !project->isTrash && project->settings.showInCommon;
            if (wanted)
                folders.insert(project->url);
        }
    }
    if (folders.isEmpty())
        return {};

    const QList<std::shared_ptr<Note>> notes = storage.noteList();
    QSet<QString> found;
    // Tags gathered earlier count only if neither the change counter nor the note list has moved
    // since. Otherwise they are ignored and the notes are read here.
    if (collected && collected->changes == noteSearchChanges() && collected->notes == notes) {
        // The folders' notes hold their folders alive while the list is the same.
        for (auto tags = collected->byFolder.cbegin(); tags != collected->byFolder.cend(); ++tags) {
            if (folders.contains(tags.key()->url))
                found.unite(tags.value());
        }
        return found.values();
    }
    // Notes share few folders: each folder's address is looked up once.
    QHash<const Project *, bool> inScope;
    for (const auto &note : notes) {
        const std::shared_ptr<Project> project = note->project();
        // A note without a folder belongs to no scope, and its tags are not counted.
        if (!project)
            continue;
        auto known = inScope.constFind(project.get());
        if (known == inScope.cend())
            known = inScope.insert(project.get(), folders.contains(project->url));
        if (!*known)
            continue;
        // Read through a const copy: looping over the returned list itself would copy it.
        const QStringList tags = note->tags();
        for (const QString &tag : tags)
            found.insert(tag);
    }
    // The set has no defined order; rebuildTagRows sorts the tags before it adds rows.
    return found.values();
}

// Holds the parents of each tag as well: "a/b/c" adds itself, then "a" and "a/b", one for each
// slash. A parent row is therefore in use as long as a tag below it is.
QSet<QString> SidebarOutlineView::tagsInUse() const {
    QSet<QString> inUse;
    for (const QString &tag : getAllTags()) {
        inUse.insert(tag);
        for (qsizetype slash = tag.indexOf(u'/'); slash >= 0; slash = tag.indexOf(u'/', slash + 1))
            inUse.insert(tag.left(slash));
    }
    return inUse;
}

// With "a/b" on a note in scope, neither "a/b" nor "a" may be removed.
bool SidebarOutlineView::isAllowTagRemoving(const QString &name) const {
    return !tagsInUse().contains(name);
}

// --- Building ---

void SidebarOutlineView::reloadTags() {
    if (UserDefaultsManagement::inlineTags())
        loadAllTags();
}

// Without a selected tag, no selection has to be restored and the rebuild is enough. Otherwise the
// tags are remembered by full name, since their nodes are replaced.
void SidebarOutlineView::loadAllTags(const CollectedTags *collected) {
    const std::optional<QStringList> selected = getSidebarTags();
    if (!selected) {
        rebuildTagRows(collected);
        return;
    }
    // The rebuilt rows are new nodes: the same tags come back selected without a change. Other
    // rows outlive the rebuild, and so does a last selected row that is no tag.
    const QModelIndex last = selectedRow();
    // Persistent, because rows go and come during the rebuild. It is invalid if the last row was a
    // tag, which lets reselectTags choose the current row among the tags it finds.
    const QPersistentModelIndex kept = m_model.tag(last) ? QModelIndex() : last;
    bool same = false;
    {
        const QScopedValueRollback quiet(m_reloading, true);
        rebuildTagRows(collected);
        same = reselectTags(*selected, kept);
    }
    // Stands outside the block above so that m_reloading has its former value again when the
    // change is reported.
    if (!same)
        rowsChangedSelection();
}

// An empty result still reaches addTags, which then removes the old tag rows. In sorted order "a"
// precedes "a/b", so a parent comes before the tags below it.
void SidebarOutlineView::rebuildTagRows(const CollectedTags *collected) {
    QStringList tags = getAllTags(collected);
    std::sort(tags.begin(), tags.end());
    addTags(tags, true);
}

bool SidebarOutlineView::reselectTags(const QStringList &names, const QModelIndex &last) {
    // Begins with the rows that are still selected, because the final command replaces the whole
    // selection and would drop them otherwise.
    QItemSelection selection;
    for (const QModelIndex &index : selectedRowsInOrder())
        selection.select(index, index);
    QModelIndex current = last;
    qsizetype found = 0;
    for (const QString &name : names) {
        const QStringList parts = name.split(u'/');
        // The first part of the path finds the root by name; a deeper node is then searched by the
        // full path, not by its last part.
        std::shared_ptr<QRTag> node = topLevelTag(parts.first());
        if (node && parts.size() > 1)
            node = node->find(name);
        const QModelIndex index = node ? m_model.indexOf(*node) : QModelIndex();
        if (!index.isValid())
            continue;
        selection.select(index, index);
        // A valid last row given by the caller stays current. Without one, the last tag found
        // becomes current.
        if (!last.isValid())
            current = index;
        ++found;
    }
    if (current.isValid())
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    // Past the tag rule: the rows are meant as they stand.
    m_selection->QItemSelectionModel::select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // False if a tag has no row any more: for {a, b/c} with only "a" left, one of two is found,
    // and the caller reports a change.
    return found == names.size();
}

void SidebarOutlineView::unloadAllTags() {
    const auto &items = m_model.sidebarItems();
    if (!items)
        return;
    // The nodes are collected first, since each removal changes the list that is being read.
    QList<std::shared_ptr<QRTag>> roots;
    for (const SidebarEntry &entry : *items) {
        if (auto node = topLevelNode(entry))
            roots.append(std::move(node));
    }
    beginUpdates();
    const auto done = qScopeGuard([this] { endUpdates(); });
    for (const auto &node : roots)
        remove(node);
}

// An empty list means "no tags" if the old ones are to go, and "nothing to add" otherwise.
void SidebarOutlineView::addTags(const QStringList &tags, bool shouldUnloadOld) {
    if (tags.isEmpty()) {
        if (shouldUnloadOld)
            unloadAllTags();
        return;
    }
    beginUpdates();
    const auto done = qScopeGuard([this] { endUpdates(); });
    // Runs inside the update opened above, so removing the old rows and adding the new ones count
    // as one change of selection.
    if (shouldUnloadOld)
        unloadAllTags();
    for (const QString &tag : tags)
        addTag(tag);
}

// While the sidebar is hidden, no rows are added.
void SidebarOutlineView::addTag(const QString &tag) {
    if (!host || !host->isSidebarShown())
        return;
    QStringList parts = tag.split(u'/');
    if (std::shared_ptr<QRTag> current = topLevelTag(parts.first())) {
        // A new node holds the rest of the path already; an existing one is descended into.
        bool existed = true;
        // For "a/b/c/d" with "a" and "b" present, the first round offers "b/c/d" below "a" and
        // moves to "b". The second offers "c/d" below "b", creates "c" with "d" in it, and the
        // loop ends.
        while (existed && parts.size() >= 2) {
            parts.removeFirst();
            m_model.addTagChild(current, parts.join(u'/'), [&](const std::shared_ptr<QRTag> &node, bool was, int) {
                current = node;
                existed = was;
            });
        }
        return;
    }
    if (!m_model.sidebarItems())
        return;
    // No root of that name exists yet, so the node is made from the whole path and goes in as one
    // top-level row.
    const std::shared_ptr<QRTag> node = QRTag::make(tag);
    m_model.insertTopLevel(getRootTagPosition(*node), node);
}

int SidebarOutlineView::getRootTagPosition(const QRTag &tag) const {
    const auto &items = m_model.sidebarItems();
    if (!items)
        return 0;
    const qsizetype first = std::find_if(items->cbegin(), items->cend(), [](const SidebarEntry &entry) {
                                return std::holds_alternative<std::shared_ptr<QRTag>>(entry);
                            }) - items->cbegin();
    // Without a tag row, the first one goes to the end of the list.
    if (first == items->size())
        return int(items->size());
    // Its place in a stable sort by lower-cased name, appended last: after every tag whose
    // lower-cased name is not greater.
    const QString key = tag.name.toLower();
    // With "Apple" and "cat" at rows 5 and 6, "Bird" counts one name not greater than its own and
    // gets row 5 + 1 = 6. A tag that is in the list already does not count itself.
    int before = 0;
    for (const SidebarEntry &entry : *items) {
        const auto *node = std::get_if<std::shared_ptr<QRTag>>(&entry);
        if (node && node->get() != &tag && (*node)->name.toLower() <= key)
            ++before;
    }
    // Holds only while the tag rows follow each other without a gap and are sorted by lower-cased
    // name.
    return int(first) + before;
}

std::optional<int> SidebarOutlineView::getTagsSeparatorPosition() const {
    return separatorPosition(QStringLiteral("tags"));
}

// The comparison is exact, so "Work" and "work" are two roots, although their positions are worked
// out without regard to case.
std::shared_ptr<QRTag> SidebarOutlineView::topLevelTag(const QString &name) const {
    const auto &items = m_model.sidebarItems();
    if (!items)
        return nullptr;
    for (const SidebarEntry &entry : *items) {
        const auto *node = std::get_if<std::shared_ptr<QRTag>>(&entry);
        if (node && (*node)->name == name)
            return *node;
    }
    return nullptr;
}

// Any path removes its whole branch: "a/b" takes away the root "a" and what lies below it, without
// asking which tags are in use.
void SidebarOutlineView::deleteRoot(const QString &tag) {
    if (!host || !host->isSidebarShown())
        return;
    if (const std::shared_ptr<QRTag> node = topLevelTag(firstPathPart(tag)))
        remove(node);
}

void SidebarOutlineView::removeTopLevelTag(const QString &name) {
    if (const std::shared_ptr<QRTag> node = topLevelTag(name))
        remove(node);
}

// --- Pruning ---

void SidebarOutlineView::removeTags(const QStringList &tags) {
    // The tags in use are gathered once for the whole list, as that can mean reading all notes.
    if (!tags.isEmpty())
        removeTags(tags, tagsInUse());
}

void SidebarOutlineView::removeTags(const QStringList &tags, const QSet<QString> &inUse) {
    // Keeps a tag that is listed twice from being removed twice.
    QSet<QString> handled;
    beginUpdates();
    const auto done = qScopeGuard([this] { endUpdates(); });
    for (const QString &tag : tags) {
        if (inUse.contains(tag) || handled.contains(tag))
            continue;
        handled.insert(tag);
        remove(tag, inUse);
    }
}

void SidebarOutlineView::remove(const QString &tagName) {
    remove(tagName, tagsInUse());
}

// Only root names are checked against inUse for removal of the tag itself; for a deeper path the
// caller decides beforehand, as removeTags does.
void SidebarOutlineView::remove(const QString &tagName, const QSet<QString> &inUse) {
    if (host && !host->isSidebarShown())
        return;
    const QString first = firstPathPart(tagName);
    const std::shared_ptr<QRTag> root = topLevelTag(first);
    if (!root)
        return;
    // Equal lengths mean that the name has no further part and is the root itself.
    if (first.size() == tagName.size()) {
        if (!inUse.contains(first))
            remove(root);
        return;
    }
    std::shared_ptr<QRTag> node = root->find(tagName);
    if (!node)
        return;
    // Up from the node: each parent it leaves empty goes too unless a tag in scope needs it.
    for (std::shared_ptr<QRTag> parent = node->getParent(); parent; parent = node->getParent()) {
        // Removing "a/b/c" takes "c" out of "b". If "b" is then empty and unused, it is taken out
        // of "a" in the next round, and an empty, unused "a" goes last as a top-level row.
        if (const std::optional<int> at = parent->indexOf(*node))
            m_model.removeTagChild(parent, *at);
        if (!parent->getParent()) {
            if (parent->child.isEmpty() && !inUse.contains(parent->getName()))
                removeTopLevelTag(parent->getName());
            return;
        }
        // A parent with other children, or one that is a tag in scope itself, ends the climb; what
        // lies above it stays too.
        if (!parent->child.isEmpty() || inUse.contains(parent->getFullName()))
            return;
        node = parent;
    }
}

// Finds the row by object, not by name, and returns right after the removal because the list it
// walks has changed.
void SidebarOutlineView::remove(const std::shared_ptr<QRTag> &tag) {
    const auto &items = m_model.sidebarItems();
    if (!items || !tag)
        return;
    for (qsizetype at = 0; at < items->size(); ++at) {
        const auto *node = std::get_if<std::shared_ptr<QRTag>>(&items->at(at));
        if (node && *node == tag) {
            m_model.removeTopLevel(int(at));
            return;
        }
    }
}

// --- In step with the notes ---

void SidebarOutlineView::insertTags(const std::shared_ptr<Note> &note) {
    insertTags(QList<std::shared_ptr<Note>>{note});
}

void SidebarOutlineView::insertTags(const QList<std::shared_ptr<Note>> &notes) {
    // The notes' tags once each, in the notes' order: a folder's thousands of notes at start-up
    // share a few dozen tags.
    QStringList tags;
    QSet<QString> seen;
    for (const auto &note : notes)
        appendOnce(tags, seen, note->tags());
    if (const auto &items = m_model.sidebarItems()) {
        // Only root names are collected, so a plain "a" that is shown is dropped while "a/b" still
        // goes to addTag, which adds just the missing part.
        QSet<QString> shown;
        for (const SidebarEntry &entry : *items) {
            if (const auto node = topLevelNode(entry))
                shown.insert(node->getFullName());
        }
        tags.removeIf([&](const QString &tag) { return shown.contains(tag); });
    }
    addTags(tags, false);
}

void SidebarOutlineView::removeTags(const QList<std::shared_ptr<Note>> &notes) {
    SidebarHost *main = host;
    if (!main)
        return;
    // A tag in use in scope stays whatever the list shows: those are left out first, so the
    // list is read only when a tag may go.
    const QSet<QString> inUse = tagsInUse();
    QStringList unused;
    for (const auto &note : notes) {
        const QStringList tags = note->tags();
        for (const QString &tag : tags) {
            if (!inUse.contains(tag))
                unused.append(tag);
        }
    }
    if (unused.isEmpty())
        return;
    // A tag out of scope still keeps its row while a note in the list carries it. If the host has
    // no list to give, nothing more is spared.
    if (const auto notes = main->listedNotes()) {
        QSet<QString> listed;
        for (const auto &note : *notes) {
            const QStringList tags = note->tags();
            for (const QString &tag : tags)
                listed.insert(tag);
        }
        unused.removeIf([&](const QString &tag) { return listed.contains(tag); });
    }
    // Passes on the set from above, so the notes are not gone through a second time.
    removeTags(unused, inUse);
}

void SidebarOutlineView::hideTags(const QList<std::shared_ptr<Note>> &notes) {
    QStringList taken;
    QSet<QString> seen;
    for (const auto &note : notes) {
        QStringList tags;
        // The tags are taken off the notes at once, before the rows go. Otherwise the check for
        // tags in use would still find them on these notes and keep the rows.
        note->modifyTags([&](QStringList &own) { tags = std::exchange(own, {}); });
        appendOnce(taken, seen, tags);
    }
    // Queued, so the rows change only after the caller has returned to the event loop, and the
    // tags in use are worked out at that time. Qt drops the call if the view is destroyed first.
    QMetaObject::invokeMethod(this, [this, taken] { removeTags(taken); }, Qt::QueuedConnection);
}

void SidebarOutlineView::showTags(const QList<std::shared_ptr<Note>> &notes) {
    QStringList shown;
    QSet<QString> seen;
    for (const auto &note : notes) {
        // Only notes without tags are scanned, such as those that hideTags emptied; the others
        // keep what they have.
        if (note->tags().isEmpty())
            note->scanContentTags();
        appendOnce(shown, seen, note->tags());
    }
    QMetaObject::invokeMethod(this, [this, shown] { addTags(shown, false); }, Qt::QueuedConnection);
}

// --- Selecting by path ---

int SidebarOutlineView::visualRow(const QModelIndex &index) const {
    // The reverse of rowAt, counted over the rows as shown. A row inside a collapsed parent has no
    // number and gives -1.
    int number = 0;
    for (QModelIndex row = rowAt(0); row.isValid(); row = indexBelow(row), ++number) {
        if (row == index)
            return number;
    }
    return -1;
}

void SidebarOutlineView::select(const QString &tag) {
    // Empty parts are skipped, so "a//b" and "/a/b" both lead to "b" below "a".
    const QStringList parts = tag.split(u'/', Qt::SkipEmptyParts);
    // Taken before any tag is expanded; the numbers stay right only if the expanded rows lie below
    // these folders.
    QList<int> rows = getSelectedProjectsIndexes();
    // The note in the editor waits here until the change handler has refreshed the list, and is
    // then selected in it.
    selectNote = host ? host->editorNote() : nullptr;

    // Each node is expanded before the next is looked for, so every node found has a row.
    int row = 0;
    QList<std::shared_ptr<QRTag>> level;
    if (const auto &items = m_model.sidebarItems()) {
        for (const SidebarEntry &entry : *items) {
            if (auto node = topLevelNode(entry))
                level.append(std::move(node));
        }
    }
    for (const QString &part : parts) {
        const auto found = std::find_if(level.cbegin(), level.cend(), [&](const auto &node) { return node->name == part; });
        // The path is followed as far as it exists: for "a/x" without an "x", the row of "a" is
        // selected. If not even the root is found, the row number stays 0.
        if (found == level.cend())
            break;
        const QModelIndex index = m_model.indexOf(**found);
        expand(index);
        scrollTo(index);
        row = std::max(visualRow(index), 0);
        level = (*found)->child;
    }
    if (!rows.contains(row))
        rows.append(row);

    QItemSelection selection;
    for (const int number : rows) {
        if (const QModelIndex index = rowAt(number); index.isValid())
            selection.select(index, index);
    }
    // Making the tag's row current first lets selectedRow return it, so the change handler sees a
    // tag as the last row although folders are selected too.
    selectionModel()->setCurrentIndex(rowAt(row), QItemSelectionModel::NoUpdate);
    // Exactly these rows, past the tag rule.
    m_selection->QItemSelectionModel::select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void SidebarOutlineView::selectRowIndexes(const QList<int> &rows, bool byExtendingSelection, const QList<int> &expandRows) {
    if (rows.isEmpty())
        return;
    // The numbers are read one after the other, each against the outline as already expanded. With
    // {1, 2}, once row 1 has opened with children, row 2 is its first child. The rows to select
    // are counted after all of this.
    for (const int number : expandRows)
        expand(rowAt(number));
    QModelIndexList indexes;
    for (const int number : rows) {
        if (const QModelIndex index = rowAt(number); index.isValid())
            indexes.append(index);
    }
    // If no number led to a row, the list is empty and the selection stays as it was.
    selectRowIndexes(indexes, byExtendingSelection);
}
