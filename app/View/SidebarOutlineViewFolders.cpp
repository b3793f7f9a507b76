// Folder rows that follow the library: folders that appear or go, and bringing a folder's row
// into view.
#include "app/View/SidebarOutlineView.h"

#include "app/View/SidebarHost.h"
#include "app/View/SidebarSelectionModel.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"
#include "core/UserDataService.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

bool isFolder(const SidebarEntry &entry, const Project &folder) {
    const auto *project = std::get_if<std::shared_ptr<Project>>(&entry);
    return project && (*project)->url == folder.url;
}

// The folder above `folder` whose row holds its row; none for a top-level row. A bookmarked
// root stays a top-level row even when it lies inside another folder of the library.
std::shared_ptr<Project> rowParent(const Project &folder, const std::shared_ptr<Project> &parent) {
    if (folder.isBookmark || !parent || parent->isDefault)
        return nullptr;
    return parent;
}

} // namespace

std::optional<int> SidebarOutlineView::getProjectsSeparatorPosition() const {
    return separatorPosition(QStringLiteral("projects"));
}

int SidebarOutlineView::countProjects() const {
    const auto &items = sidebarItems();
    if (!items)
        return 0;
    return int(std::count_if(items->cbegin(), items->cend(), [](const SidebarEntry &entry) {
        return std::holds_alternative<std::shared_ptr<Project>>(entry);
    }));
}

void SidebarOutlineView::insert(const std::shared_ptr<Project> &project) {
    SidebarHost *controller = host;
    if (!controller || !controller->isSidebarShown())
        return;
    const std::optional<int> separator = getProjectsSeparatorPosition();
    if (!separator)
        return;
    // The rows below a new one move, the selected among them stay selected: no selection change.
    const QScopedValueRollback quiet(m_reloading, true);
    if (const auto parent = rowParent(*project, storage.findParent(project->url))) {
        const auto &shown = m_model.folderChildren(*parent);
        const bool known = std::any_of(shown.cbegin(), shown.cend(), [&](const auto &child) { return child->url == project->url; });
        if (!known)
            m_model.insertFolderChild(parent, 0, project);
        m_model.reloadFolder(*parent);
    } else if (const auto &items = sidebarItems()) {
        // In sidebar order among the folder rows below the separator, as a fresh sidebar has them.
        int row = *separator + 1;
        for (; row < items->size(); ++row) {
            const auto *shown = std::get_if<std::shared_ptr<Project>>(&items->at(row));
            if (!shown || Storage::isBeforeInSidebar(*project, **shown))
                break;
        }
        m_model.insertTopLevel(row, project);
    }
    controller->reloadObservedFolders();
}

void SidebarOutlineView::insertRows(const QList<std::shared_ptr<Project>> &projects) {
    for (const auto &project : projects)
        insert(project);
    storage.loadProjectRelations();
}

void SidebarOutlineView::remove(const std::shared_ptr<Project> &project) {
    if (m_previousProjects)
        m_previousProjects->removeIf([&](const auto &selected) { return selected == project; });

    // The row goes before the library forgets the folder: the library also unlinks it from its
    // parent, and the row's place is found in that list. The list is rebuilt only once the
    // folder's notes are gone from the library too.
    if (host && host->isSidebarShown()) {
        if (const auto parent = rowParent(*project, project->parent)) {
            const auto rowOf = [&] {
                const QList<std::shared_ptr<Project>> shown = m_model.folderChildren(*parent);
                const auto found = std::find_if(shown.cbegin(), shown.cend(), [&](const auto &child) { return child->url == project->url; });
                return found == shown.cend() ? -1 : int(found - shown.cbegin());
            };
            if (int row = rowOf(); row >= 0) {
                for (; row >= 0; row = rowOf())
                    m_model.removeFolderChild(parent, row);
                m_model.reloadFolder(*parent);
            }
        } else if (const auto &items = sidebarItems()) {
            const auto found = std::find_if(items->cbegin(), items->cend(),
                                            [&](const SidebarEntry &entry) { return isFolder(entry, *project); });
            if (found != items->cend())
                m_model.removeTopLevel(int(found - items->cbegin()));
        }
    }

    storage.cleanCachedTree(project->url);
    storage.removeBy(project);

    const std::optional<QUrl> &last = UserDataService::instance().lastProject();
    if (last && last->path() == project->url.path()) {
        if (host)
            host->cleanSearchAndEditArea(true, {});
        if (const QModelIndex first = m_model.index(0, 0); first.isValid())
            selectRowIndexes(QModelIndexList{first}, false);
        // The watcher reports the same folder gone once more after a deletion.
        UserDataService::instance().setLastProject(std::nullopt);
    }
}

void SidebarOutlineView::removeRows(const QList<std::shared_ptr<Project>> &projects, bool animatedNotes) {
    QList<std::shared_ptr<Project>> all = projects;
    for (const auto &project : projects) {
        for (const auto &below : project->getChildProjectsByURL()) {
            const bool listed = std::any_of(all.cbegin(), all.cend(), [&](const auto &folder) { return folder->url.path() == below->url.path(); });
            if (!listed)
                all.append(below);
        }
    }
    // A removed row that was selected changes the selection once, after all rows went.
    beginUpdates();
    const auto done = qScopeGuard([this] { endUpdates(); });
    for (const auto &project : all) {
        if (host)
            host->removeRows(project->getNotes(), animatedNotes);
        remove(project);
    }
    storage.loadProjectRelations();
}

void SidebarOutlineView::select(const std::shared_ptr<Note> &note) {
    const std::shared_ptr<Project> folder = note ? note->project() : nullptr;
    if (!folder)
        return;
    QModelIndex row;
    if (const auto &items = sidebarItems()) {
        for (const SidebarEntry &entry : *items) {
            const auto *item = std::get_if<std::shared_ptr<SidebarItem>>(&entry);
            if ((item && (*item)->project && (*item)->project->url == folder->url) || isFolder(entry, *folder)) {
                row = m_model.indexOf(entry);
                break;
            }
        }
    }
    if (!row.isValid()) {
        QList<std::shared_ptr<Project>> above;
        for (std::shared_ptr<Project> parent = folder->parent; parent && m_model.indexOf(*parent).isValid()
                                           && SidebarModel::isExpandable(parent);
             parent = parent->parent)
            above.prepend(parent);
        for (const auto &parent : above)
            expand(m_model.indexOf(*parent));
        row = m_model.indexOf(*folder);
    }
    if (!row.isValid())
        return;
    selectNote = note;
    scrollTo(row);
    selectRowIndexes(QModelIndexList{row}, false);
}

void SidebarOutlineView::focus(const std::shared_ptr<Project> &project) {
    if (!host)
        return;
    if (const std::shared_ptr<Project> above = project->parent) {
        if (const QModelIndex parent = m_model.indexOf(*above); parent.isValid())
            expand(parent);
    }
    const QModelIndex row = m_model.indexOf(*project);
    if (!row.isValid())
        return;
    selectRowIndexes(QModelIndexList{row}, false);
    scrollTo(row);
}

std::shared_ptr<Project> SidebarOutlineView::getNotesProject() const {
    const auto &items = sidebarItems();
    if (!items)
        return nullptr;
    for (const SidebarEntry &entry : *items) {
        const auto *item = std::get_if<std::shared_ptr<SidebarItem>>(&entry);
        if (item && (*item)->type == SidebarItemType::All)
            return (*item)->project;
    }
    return nullptr;
}
