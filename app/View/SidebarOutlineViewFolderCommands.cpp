// The folder commands of the sidebar: reveal, rename, delete or unlink, add a root, create.
#include "app/View/SidebarOutlineView.h"

#include "app/View/EditTextView.h"
#include "app/ViewController.h"
#include "core/Business/FileSystemEventManager.h"
#include "core/Business/FolderName.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/SandboxBookmark.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlPaths.h"
#include "core/MainQueue.h"
#include "core/UserDefaultsManagement.h"
#include "platform/FileManagerReveal.h"
#include "platform/FileMove.h"
#include "platform/Log.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cerrno>
#include <cstring>
#include <exception>

#include <sys/stat.h>

namespace {

// A modal alert with the system's description of what failed.
void showError(QWidget *over, const QString &message) {
    // Shown with open(), so the caller goes on at once; the alert deletes itself when closed.
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, over);
    alert->setObjectName(QStringLiteral("folderErrorAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

// The folder itself or a folder below it; "/a/Notes2" does not lie below "/a/Notes".
bool isAtOrBelow(const QString &path, const QString &root) {
    // The slash is added before the prefix test, so "/a/Notes" is compared as "/a/Notes/". A root
    // that already ends in one, such as "/", is left alone, since "//" would match nothing below
    // it.
    return path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

} // namespace

void SidebarOutlineView::revealInFileManager(QAction *) {
    const auto items = getSidebarItems();
    // A first selected "Inbox" row stands for the default folder and ends the command there;
    // folders selected beside it are not revealed.
    if (!items.isEmpty() && items.first()->type == SidebarItemType::Inbox) {
        if (const auto root = storage.getDefault())
            showItemsInFileManager({root->url});
        return;
    }
    QList<QUrl> urls;
    for (const auto &project : getSelectedProjects())
        urls.append(project->url);
    if (!urls.isEmpty())
        showItemsInFileManager(urls);
}

void SidebarOutlineView::renameFolderMenu(QAction *) {
    // Selected tags take precedence: with a tag row and a folder row both selected, the tag
    // command runs and the folder keeps its name.
    if (getSidebarTags()) {
        QAction item;
        renameTag(&item);
        return;
    }
    if (!getSelectedProject())
        return;
    const QModelIndex row = selectedRow();
    // Opens the row's in-place editor; the function returns before a name has been typed.
    if (row.isValid())
        edit(row);
}

void SidebarOutlineView::deleteSelected(QAction *) {
    if (getSidebarTags()) {
        QAction item;
        removeTags(&item);
        return;
    }
    // One confirmation after the other, in row order.
    deleteProjects(getSelectedProjects());
    // The remembered places are cleared whatever the confirmations answer, and also when no folder
    // was selected.
    UserDefaultsManagement::setLastSidebarItem(std::nullopt);
    UserDefaultsManagement::setLastProjectURL(std::nullopt);
    UserDefaultsManagement::setLastSelectedURL(std::nullopt);
}

// Works through the list by recursion: for A, B and C it handles A and passes B and C on as the
// continuation. The parameter is a copy, so taking the first folder off leaves the caller's list
// as it was.
void SidebarOutlineView::deleteProjects(QList<std::shared_ptr<Project>> projects) {
    if (projects.isEmpty())
        return;
    const std::shared_ptr<Project> project = projects.takeFirst();
    deleteProject(project, [self = QPointer<SidebarOutlineView>(this), projects] {
        if (self)
            self->deleteProjects(projects);
    });
}

// Every path has to call `next` once, or the folders still waiting in deleteProjects() are never
// reached.
void SidebarOutlineView::deleteProject(const std::shared_ptr<Project> &project, const std::function<void()> &next) {
    ViewController *controller = ViewController::shared();
    if (!controller) {
        next();
        return;
    }
    // The default folder and bookmarked folders are only taken out of the sidebar, without a
    // question; their files stay on disk.
    if (project->isDefault || project->isBookmark) {
        unlinkRoot(project);
        next();
        return;
    }
    auto *sheet = new QMessageBox(QMessageBox::Information,
                                  QString(),
                                  tr("Are you sure you want to remove project \"%1\" and all files inside?").arg(project->label),
                                  QMessageBox::NoButton, window());
    sheet->setObjectName(QStringLiteral("removeProjectSheet"));
    sheet->setInformativeText(tr("This action cannot be undone."));
    QPushButton *remove = sheet->addButton(tr("Remove"), QMessageBox::AcceptRole);
    sheet->addButton(tr("Cancel"), QMessageBox::RejectRole);
    sheet->setDefaultButton(remove);
    // The answer is read from the clicked button, not from the result code, so anything but
    // "Remove" keeps the folder. `next` runs either way: cancelling skips this folder and goes on
    // to the following one.
    openSheet(sheet, [this, sheet, remove, project, next](int) {
        if (sheet->clickedButton() == remove)
            removeProjectFromDisk(project);
        next();
    });
}

// Takes the root and all folders below it out of the bookmarks, the library and the outline. They
// are collected in a separate list first, because removeRows() changes what the library holds.
void SidebarOutlineView::unlinkRoot(const std::shared_ptr<Project> &root) {
    ViewController *controller = ViewController::shared();
    const QString rootPath = root->url.path();
    QList<std::shared_ptr<Project>> unlinked;
    for (const auto &project : storage.getAvailableProjects()) {
        if (isAtOrBelow(project->url.path(), rootPath))
            unlinked.append(project);
    }
    for (const auto &project : unlinked) {
        SandboxBookmark &bookmarks = SandboxBookmark::sharedInstance();
        bookmarks.load();
        bookmarks.remove(project->url);
        bookmarks.save();
    }
    removeRows(unlinked, false);
    // The folder that was selected may just have gone, so the selection falls back to the top row;
    // an empty outline has none to select.
    if (const QModelIndex first = m_model.index(0, 0); first.isValid())
        selectRowIndexes(QModelIndexList{first}, false);
    if (controller)
        controller->updateTable({});
}

void SidebarOutlineView::removeProjectFromDisk(const std::shared_ptr<Project> &project) {
    ViewController *controller = ViewController::shared();
    if (!controller)
        return;
    // Deleted for good, not moved to a trash; a link inside is removed, never followed.
    try {
        // The disk comes first: the editor, the rows and the cached tree are touched only after
        // the removal succeeded, so a failure leaves the folder in the sidebar.
        FileMove::removeItem(project->url.toLocalFile());
    } catch (const std::exception &error) {
        // The folder may be partly gone: the watcher drops the notes whose files went.
        showError(window(), QString::fromLocal8Bit(error.what()));
        return;
    }
    if (EditTextView *editor = controller->editor; editor && editor->note) {
        // A reference of its own keeps the note alive while its windows close and the editor is
        // cleared.
        const std::shared_ptr<Note> shown = editor->note;
        controller->closeAllOpenedWindows(shown);
        if (const auto folder = shown->project(); folder && folder->url == project->url)
            editor->clear();
    }
    removeRows({project}, true);
    storage.cleanCachedTree(project->url);
}

void SidebarOutlineView::addRoot() {
    auto *panel = new QFileDialog(window());
    panel->setObjectName(QStringLiteral("addRootPanel"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    // With the view as context, the connection ends with it, so the handler cannot run on a
    // destroyed sidebar.
    connect(panel, &QDialog::finished, this, [this, panel](int result) {
        const QList<QUrl> urls = panel->selectedUrls();
        if (result != QDialog::Accepted || urls.isEmpty())
            return;
        const QUrl url = urls.first();
        SandboxBookmark &bookmarks = SandboxBookmark::sharedInstance();
        // The bookmark is stored and saved before the library registers the folder.
        bookmarks.store(url);
        bookmarks.save();
        const auto made = storage.insert(url, true, false);
        if (!made)
            return;
        insertRows(*made);
        // Restarted only now that the library holds the new root.
        if (ViewController *controller = ViewController::shared(); controller && controller->fsManager)
            controller->fsManager->restart();
    });
    panel->open();
}

// Makes the folder on disk and registers it before returning, while its row, the focus and any
// alert are queued for the main thread. The caller can therefore hold a folder that has no row
// yet. Null means that nothing was registered.
std::shared_ptr<Project> SidebarOutlineView::createProject(const std::shared_ptr<Project> &in, const QString &name) {
    ViewController *controller = ViewController::shared();
    if (!controller)
        return nullptr;
    // Without a parent the folder goes into the default one.
    const std::shared_ptr<Project> parent = in ? in : storage.getDefault();
    if (!parent)
        return nullptr;
    // A typed name is one folder inside the parent, never a way out of it.
    if (!FolderName::isValid(name)) {
        MainQueue::async([self = QPointer<SidebarOutlineView>(this), name] {
            if (self)
                showError(self->window(), FolderName::invalidMessage(name));
        });
        return nullptr;
    }
    const QUrl url = appendingPathComponent(parent->url, name);
    // mkdir makes one level only and fails when something of that name already exists, so an
    // existing folder is never taken for a new one. The process's umask narrows the mode.
    if (::mkdir(QFile::encodeName(url.toLocalFile()).constData(), 0777) != 0) {
        // The error text is fetched right away, since a later call may overwrite errno before the
        // queued alert runs.
        const QString message = QString::fromLocal8Bit(std::strerror(errno));
        MainQueue::async([self = QPointer<SidebarOutlineView>(this), message] {
            if (self)
                showError(self->window(), message);
        });
        return nullptr;
    }
    const auto made = storage.insert(url, false, false);
    if (!made)
        return nullptr;
    for (const auto &project : *made)
        project->isReadyForCacheSaving = true;
    if (controller->fsManager)
        controller->fsManager->reloadObservedFolders();
    const QList<std::shared_ptr<Project>> projects = *made;
    MainQueue::async([self = QPointer<SidebarOutlineView>(this), projects] {
        if (!self)
            return;
        // The rows must exist before focus() can select one of them.
        self->insertRows(projects);
        if (!projects.isEmpty()) {
            self->focus(projects.first());
            Log::line(QStringLiteral("sidebar table"));
        }
    });
    return projects.isEmpty() ? nullptr : projects.first();
}

std::shared_ptr<Project> SidebarOutlineView::getOrCreateProject(const QString &name) {
    const std::shared_ptr<Project> root = storage.getDefault();
    if (!root)
        return nullptr;
    // Names from links and routes are refused quietly.
    if (!FolderName::isValid(name))
        return nullptr;
    // Looks only directly below the default folder, at the URL createProject() would use; a folder
    // of the same name deeper in the tree does not count.
    if (const auto existing = storage.getProjectBy(appendingPathComponent(root->url, name))) {
        MainQueue::async([self = QPointer<SidebarOutlineView>(this), existing] {
            if (self)
                self->focus(existing);
        });
        // Returned at once; its row is focused later, on the main queue.
        return existing;
    }
    return createProject(nullptr, name);
}

// The first top-level row of type All decides, and its folder is returned as it is. Without a list
// or such a row there is none.
std::shared_ptr<Project> SidebarOutlineView::getNotesProject() const {
    const auto &items = sidebarItems();
    if (!items)
        return nullptr;
    for (const SidebarEntry &entry : *items) {
        // get_if gives null for separators, folders and tags, so only system rows have their type
        // read.
        const auto *item = std::get_if<std::shared_ptr<SidebarItem>>(&entry);
        if (item && (*item)->type == SidebarItemType::All)
            return (*item)->project;
    }
    return nullptr;
}
