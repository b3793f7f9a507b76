/*
 * Reads the sidebar's selection as system items, folders and tags, moves it, and carries it over a
 * rebuild of the rows. The queries walk the selected rows in order, and the selecting methods hand
 * their rows to selectRowIndexes. A rebuild saves a key for each selected row, replaces the rows,
 * and looks the keys up again with m_reloading set. When the selection really changed,
 * outlineViewSelectionDidChange compares it with the m_previous lists, stores the last row in the
 * settings, and has the host refresh the note list. The isChanged methods both compare and store,
 * so each has to run once per change.
 */
#include "app/View/SidebarOutlineView.h"

#include "app/View/SidebarHost.h"
#include "core/Business/Project.h"
#include "core/Business/QRTag.h"
#include "core/Business/Sidebar.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

#include <functional>

namespace {

// What a row stands for, so that the same row is found again after the rows were rebuilt.
struct RowKey {
    // Set for a system row only. It is tested first, so the other two fields stay empty beside it.
    std::optional<SidebarItemType> kind;
    // Set for a folder row only. An empty address together with no kind marks the key as a tag
    // key.
    QUrl folder;
    QString tag;
};

// Yields no key when the model has neither item, folder nor tag at the index. Callers drop such a
// row instead of searching for it.
std::optional<RowKey> keyOf(const SidebarModel &model, const QModelIndex &index) {
    if (const auto item = model.item(index))
        return RowKey{item->type, {}, {}};
    if (const auto project = model.project(index))
        return RowKey{std::nullopt, project->url, {}};
    if (const auto tag = model.tag(index))
        return RowKey{std::nullopt, {}, tag->getFullName()};
    return std::nullopt;
}

// Reads the key in the order keyOf fills it: kind, then folder, then tag. System rows are compared
// by type alone, so two rows of the same type match the same key, and findRow settles on the upper
// one.
bool matches(const SidebarModel &model, const QModelIndex &index, const RowKey &key) {
    if (key.kind) {
        const auto item = model.item(index);
        return item && item->type == *key.kind;
    }
    if (!key.folder.isEmpty()) {
        const auto project = model.project(index);
        return project && project->url == key.folder;
    }
    const auto tag = model.tag(index);
    return tag && tag->getFullName() == key.tag;
}

// The first row from the top, also inside collapsed rows, for which `test` holds.
QModelIndex findRow(const SidebarModel &model, const std::function<bool(const QModelIndex &)> &test,
                    const QModelIndex &parent = {}) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (test(index))
            return index;
        // Depth first: a row's whole subtree is searched before its next sibling, which gives the
        // order of a fully expanded outline.
        if (const QModelIndex below = findRow(model, test, index); below.isValid())
            return below;
    }
    return {};
}

// A separator that carries a project does not count as plain, so selectAcross may land on it like
// on another row.
bool isPlainSeparator(const SidebarModel &model, const QModelIndex &index) {
    const auto item = model.item(index);
    return item && item->type == SidebarItemType::Separator && !item->project;
}

// Tells only whether something was added. From {A, B} to {A} is no gain, from {A} to {C} is one.
// With no earlier list the answer is true, even when the new list is empty.
template <typename T>
bool gainsAny(const std::optional<QList<T>> &previous, const QList<T> &now) {
    if (!previous)
        return true;
    for (const T &entry : now) {
        if (!previous->contains(entry))
            return true;
    }
    return false;
}

} // namespace

// --- Queries ---

QList<std::shared_ptr<SidebarItem>> SidebarOutlineView::getSidebarItems() const {
    QList<std::shared_ptr<SidebarItem>> items;
    for (const QModelIndex &index : selectedRowsInOrder()) {
        if (auto item = m_model.item(index))
            items.append(std::move(item));
    }
    return items;
}

QList<std::shared_ptr<Project>> SidebarOutlineView::getSelectedProjects() const {
    QList<std::shared_ptr<Project>> projects;
    for (const QModelIndex &index : selectedRowsInOrder()) {
        if (auto project = m_model.project(index))
            projects.append(std::move(project));
    }
    return projects;
}

// The numbers count the rows as shown, from 0 at the top and including rows inside expanded
// folders, so rowAt accepts them. A selected folder hidden in a collapsed parent is not reported.
QList<int> SidebarOutlineView::getSelectedProjectsIndexes() const {
    QList<int> rows;
    int number = 0;
    for (QModelIndex index = rowAt(0); index.isValid(); index = indexBelow(index), ++number) {
        if (m_model.project(index) && selectionModel()->isSelected(index))
            rows.append(number);
    }
    return rows;
}

// The folders behind system rows come first, then the selected folder rows, then subfolders if the
// setting asks for them.
std::optional<QList<std::shared_ptr<Project>>> SidebarOutlineView::getSidebarProjects() const {
    QList<std::shared_ptr<Project>> projects;
    const QModelIndexList selected = selectedRowsInOrder();
    for (const QModelIndex &index : selected) {
        const auto item = m_model.item(index);
        if (item && item->project && !item->project->isVirtual && !item->tag)
            projects.append(item->project);
    }
    for (const QModelIndex &index : selected) {
        if (auto project = m_model.project(index))
            projects.append(std::move(project));
    }
    if (!projects.isEmpty() && UserDefaultsManagement::showSubfolderNotes()) {
        // The loop runs over a copy because the list itself grows inside it. Appended subfolders
        // are therefore not visited in turn; getAllChild has to supply the deeper levels.
        const QList<std::shared_ptr<Project>> chosen = projects;
        for (const auto &project : chosen) {
            if (!project->settings.showNestedFoldersContent || project->isEncrypted)
                continue;
            for (const auto &child : project->getAllChild()) {
                // With a folder and its own subfolder both selected, the subfolder is in the list
                // already and is not added twice.
                const bool listed = std::any_of(projects.cbegin(), projects.cend(),
                                                [&](const auto &other) { return *other == *child; });
                if (!listed)
                    projects.append(child);
            }
        }
    }
    // No folder is reported as no value, not as an empty list. getAllTags relies on this to tell a
    // folder scope from the others.
    if (projects.isEmpty())
        return std::nullopt;
    return projects;
}

std::optional<QStringList> SidebarOutlineView::getSidebarTags() const {
    const auto tags = getRawSidebarTags();
    if (!tags)
        return std::nullopt;
    QStringList names;
    for (const auto &tag : *tags)
        names.append(tag->getFullName());
    return names;
}

std::optional<QList<std::shared_ptr<QRTag>>> SidebarOutlineView::getRawSidebarTags() const {
    QList<std::shared_ptr<QRTag>> tags;
    for (const QModelIndex &index : selectedRowsInOrder()) {
        if (auto tag = m_model.tag(index))
            tags.append(std::move(tag));
    }
    if (tags.isEmpty())
        return std::nullopt;
    return tags;
}

// Tags "a" and "b/c" give "#a #b/c " with a space after the last one too. Without a selected tag
// the text is empty.
QString SidebarOutlineView::getSelectedInlineTags() const {
    QString text;
    for (const QString &name : getSidebarTags().value_or(QStringList{}))
        text += u'#' + name + u' ';
    return text;
}

std::shared_ptr<Project> SidebarOutlineView::getSelectedProject() const {
    const QModelIndex last = selectedRow();
    if (auto project = m_model.project(last))
        return project;
    // The Inbox row stands for the library's default folder, whatever project the item holds. For
    // other items the result may be null.
    if (const auto item = m_model.item(last))
        return item->type == SidebarItemType::Inbox ? storage.getDefault() : item->project;
    return nullptr;
}

// Counts visible rows from the top, so the cost grows with the row number. A negative number or
// one past the last row gives an invalid index.
QModelIndex SidebarOutlineView::rowAt(int row) const {
    if (row < 0)
        return {};
    QModelIndex index = m_model.index(0, 0);
    for (; index.isValid() && row > 0; --row)
        index = indexBelow(index);
    return index;
}

// The current row need not be selected, since it is set with NoUpdate in several places. In that
// case the topmost selected row stands in.
QModelIndex SidebarOutlineView::selectedRow() const {
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current))
        return current;
    const QModelIndexList rows = selectedRowsInOrder();
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

// --- Selecting ---

QItemSelectionModel::SelectionFlags SidebarOutlineView::selectionCommand(const QModelIndex &index, const QEvent *event) const {
    // A click beside the rows selects nothing, so it leaves the selection alone.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

// An empty list leaves the selection as it is; it does not clear it. Use deselectAllRows for that.
void SidebarOutlineView::selectRowIndexes(const QModelIndexList &rows, bool byExtendingSelection) {
    if (rows.isEmpty())
        return;
    QItemSelection selection;
    for (const QModelIndex &index : rows)
        selection.select(index, index);
    // The change handler reads the last selected row: it is current before the change.
    selectionModel()->setCurrentIndex(SidebarModel::inOrder(rows).last(), QItemSelectionModel::NoUpdate);
    // Replacing goes through one command, so the old rows leave and the new ones arrive as a
    // single change.
    const auto command = byExtendingSelection ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    selectionModel()->select(selection, command | QItemSelectionModel::Rows);
}

// Looks at top-level rows only and takes the first of the type. If there is none, the selection
// stays.
void SidebarOutlineView::selectSidebar(SidebarItemType type) {
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const QModelIndex index = m_model.index(row, 0);
        if (const auto item = m_model.item(index); item && item->type == type) {
            selectRowIndexes({index}, false);
            return;
        }
    }
}

void SidebarOutlineView::selectSidebarRoot() {
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const QModelIndex index = m_model.index(row, 0);
        if (const auto project = m_model.project(index); project && project->isDefault) {
            selectRowIndexes({index}, false);
            return;
        }
    }
}

void SidebarOutlineView::selectNext() {
    selectAcross(selectedRow(), true);
}

// Without a selected row this does nothing. The check is needed because selectAcross takes an
// invalid start as a request for the first row, which suits selectNext only.
void SidebarOutlineView::selectPrev() {
    const QModelIndex from = selectedRow();
    if (from.isValid())
        selectAcross(from, false);
}

void SidebarOutlineView::selectAcross(const QModelIndex &from, bool down) {
    // Rows as the outline shows them, so rows inside an expanded folder count too.
    const auto step = [&](const QModelIndex &index) { return down ? indexBelow(index) : indexAbove(index); };
    const QModelIndex target = from.isValid() ? step(from) : m_model.index(0, 0);
    if (!target.isValid())
        return;
    if (!isPlainSeparator(m_model, target)) {
        selectRowIndexes({target}, false);
        return;
    }
    // A plain separator is stepped over once, and only onto a system row that is no separator. If
    // a folder or tag lies beyond it, item is null and the selection stays put.
    const QModelIndex beyond = step(target);
    const auto item = m_model.item(beyond);
    if (item && item->type != SidebarItemType::Separator)
        selectRowIndexes({beyond}, false);
}

// The change handler writes neither setting when no row is selected, so the remembered row has to
// be forgotten here.
void SidebarOutlineView::deselectAllRows() {
    UserDefaultsManagement::setLastSidebarItem(std::nullopt);
    UserDefaultsManagement::setLastProjectURL(std::nullopt);
    selectionModel()->clearSelection();
}

void SidebarOutlineView::deselectAllTags() {
    // A tag row's icon follows its selection when drawn: drawing the rows again is enough.
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const QModelIndex index = m_model.index(row, 0);
        if (m_model.tag(index))
            update(index);
    }
}

void SidebarOutlineView::reloadSidebar() {
    SidebarHost *controller = host;
    if (!controller)
        return;
    controller->reloadObservedFolders();
    // The note menu's Move item is rebuilt here once the note menu exists.

    // A selected row that went away changed the selection after all.
    if (!rebuildRows())
        outlineViewSelectionDidChange();
    // A selection that came back unchanged did not go through the change handler here, so a locked
    // folder gets its locked state again at this point.
    if (const auto project = getSelectedProject(); project && project->isLocked())
        controller->enableLockedProject();
    // The tag rows were built with the rest.
}

// Returns true if every selected row was found again, also when none was selected. On false the
// caller has to treat the selection as changed.
bool SidebarOutlineView::rebuildRows(const SidebarCollectedTags *collected) {
    // The keys must be taken before the new items are set, because the old indexes mean nothing
    // afterwards.
    QList<RowKey> keys;
    for (const QModelIndex &index : selectedRowsInOrder()) {
        if (auto key = keyOf(m_model, index))
            keys.append(std::move(*key));
    }
    const std::optional<RowKey> current = keyOf(m_model, selectedRow());

    // Rebuilt rows are new objects: the selection comes back as it was, not as a change.
    m_reloading = true;
    // The guard covers the early returns below; a flag left set would keep later changes quiet.
    const auto reloaded = qScopeGuard([this] { m_reloading = false; });
    setSidebarItems(Sidebar().getList());
    expandFolders();
    const auto rowOf = [this](const RowKey &key) {
        return findRow(m_model, [&](const QModelIndex &row) { return matches(m_model, row, key); });
    };
    const auto selectAll = [this](const QModelIndexList &rows, const QModelIndex &last) {
        QItemSelection selection;
        for (const QModelIndex &index : rows)
            selection.select(index, index);
        selectionModel()->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    // System rows and folders first: they make the scope the tag rows are built for.
    QModelIndexList rows;
    for (const RowKey &key : keys) {
        if (key.kind || !key.folder.isEmpty()) {
            if (const QModelIndex index = rowOf(key); index.isValid())
                rows.append(index);
        }
    }
    if (!rows.isEmpty())
        selectAll(rows, rows.last());
    // Reads the selection through getAllTags, so the folder selection must be back in place before
    // this call, and the tag keys can be looked up only after it.
    rebuildTagRows(collected);
    for (const RowKey &key : keys) {
        if (!key.kind && key.folder.isEmpty()) {
            if (const QModelIndex index = rowOf(key); index.isValid())
                rows.append(index);
        }
    }
    // Nothing was found: that is unchanged only if nothing had been selected before.
    if (rows.isEmpty())
        return keys.isEmpty();
    // The last selected row stays the last one.
    QModelIndex last = rows.last();
    if (current) {
        // If the former last row is gone, its index is invalid and not in the list, so the last
        // row found takes over.
        if (const QModelIndex index = rowOf(*current); rows.contains(index))
            last = index;
    }
    selectAll(rows, last);
    // With three keys and two rows found, the previous lists stay untouched, so that the handler
    // still compares against the selection from before the rebuild.
    if (rows.size() != keys.size())
        return false;
    // Called for what they store, not for their answers. The lists hold pointers, and without the
    // rebuilt objects in them the next change would see each kept system row as new.
    isChangedSidebarItemsState();
    isChangedProjectsState();
    isChangedTagsState();
    return true;
}

// --- The change of selection ---

bool SidebarOutlineView::isChangedSidebarItemsState() {
    // The new list is stored on every call, so asking again without a change in between gives
    // false.
    const QList<std::shared_ptr<SidebarItem>> items = getSidebarItems();
    const bool changed = gainsAny(m_previousItems, items);
    m_previousItems = items;
    return changed;
}

bool SidebarOutlineView::isChangedProjectsState() {
    const QList<std::shared_ptr<Project>> projects = getSelectedProjects();
    const bool changed = gainsAny(m_previousProjects, projects);
    m_previousProjects = projects;
    return changed;
}

bool SidebarOutlineView::isChangedTagsState() {
    const std::optional<QStringList> tags = getSidebarTags();
    // Unlike items and folders, losing the last tag counts as a change: {a} to none is true, while
    // {a, b} to {a} is false.
    bool changed = tags.has_value() != m_previousTags.has_value();
    if (tags && m_previousTags)
        changed = gainsAny(m_previousTags, *tags);
    m_previousTags = tags;
    return changed;
}

void SidebarOutlineView::outlineViewSelectionDidChange() {
    const auto done = qScopeGuard([this] { isFirstLaunch = false; });
    // Changes to the tag rows made further down end in rowsChangedSelection, which this flag keeps
    // from starting the handler again.
    const QScopedValueRollback handling(m_handlingSelection, true);

    // The first start's welcome notes were listed already; this change only ends that.
    if (storage.welcomeProject) {
        storage.welcomeProject = nullptr;
        return;
    }
    SidebarHost *controller = host;
    if (!controller)
        return;

    // The locked state is taken down first in every case and put up again below if the new row is
    // a locked folder.
    controller->disableLockedProject();
    UserDataService::instance().setIsNotesTableEscape(false);

    // The three answers are fetched before they are combined; inside the condition, a first true
    // would skip the others and leave their previous lists stale.
    const bool itemsChanged = isChangedSidebarItemsState();
    const bool projectsChanged = isChangedProjectsState();
    const bool tagsChanged = isChangedTagsState();
    if (itemsChanged || projectsChanged || tagsChanged)
        controller->clearEditor();

    const QModelIndex last = selectedRow();
    // A tag as last row keeps the tag rows as they are: they belong to the folder scope, which
    // picking a tag does not replace.
    if (UserDefaultsManagement::inlineTags() && !m_model.tag(last) && (itemsChanged || projectsChanged))
        reloadTags();

    if (const auto item = m_model.item(last)) {
        const int code = static_cast<int>(item->type);
        // The same row as remembered needs no new note list. On the first launch the remembered
        // value can already equal the row, so the list is filled regardless.
        if (UserDefaultsManagement::lastSidebarItem() == code && !tagsChanged && !isFirstLaunch)
            return;
        UserDefaultsManagement::setLastSidebarItem(code);
        // One setting is cleared when the other is written, so at most one of them names the last
        // row. A tag row touches neither.
        UserDefaultsManagement::setLastProjectURL(std::nullopt);
    } else if (const auto project = m_model.project(last)) {
        if (UserDefaultsManagement::lastProjectURL() == project->url && !tagsChanged && !isFirstLaunch)
            return;
        UserDefaultsManagement::setLastProjectURL(project->url);
        UserDataService::instance().setLastProject(project->url);
        UserDefaultsManagement::setLastSidebarItem(std::nullopt);
        if (project->isLocked())
            controller->enableLockedProject();
    }

    if (!isFirstLaunch)
        controller->clearSearch();

    UserDataService &state = UserDataService::instance();
    // Works once: the flag is taken back here, and only this change goes without a new query and
    // list.
    if (state.skipSidebarSelection()) {
        state.setSkipSidebarSelection(false);
        return;
    }
    controller->buildSearchQuery();
    // The callback may run after the view is gone, hence the guarded pointer. The waiting note is
    // dropped after use, or a later refresh would select it again.
    controller->updateTable([self = QPointer<SidebarOutlineView>(this)] {
        if (!self || !self->selectNote)
            return;
        if (SidebarHost *main = self->host)
            main->selectInNoteList(self->selectNote);
        self->selectNote = nullptr;
    });
}
