// The folder commands of the sidebar: reveal, rename, delete or unlink, add a root, create.
#include "app/SidebarController.h"

#include "app/View/SidebarHost.h"
#include "app/View/SidebarOutlineView.h"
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
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, over);
    alert->setObjectName(QStringLiteral("folderErrorAlert"));
    // This alert does not go through openSheet(), so it has to delete itself when closed.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

// The folder itself or a folder below it; "/a/Notes2" does not lie below "/a/Notes".
bool isAtOrBelow(const QString &path, const QString &root) {
    // The slash is added only when missing, so a root of "/" is compared as "/" and not "//",
    // while "/a/Notes" is compared as "/a/Notes/" and matches "/a/Notes/Work".
    return path == root || path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

} // namespace

void SidebarController::revealInFileManager(QAction *) {
    const auto items = m_view.getSidebarItems();
    // Only the first selected item is tested: when it is the Inbox, other selected rows are not
    // revealed.
    if (!items.isEmpty() && items.first()->type == SidebarItemType::Inbox) {
        if (const auto root = storage.getDefault())
            showItemsInFileManager({root->url});
        return;
    }
    QList<QUrl> urls;
    for (const auto &project : m_view.getSelectedProjects())
        urls.append(project->url);
    if (!urls.isEmpty())
        showItemsInFileManager(urls);
}

void SidebarController::renameFolderMenu(QAction *) {
    if (m_view.getSidebarTags()) {
        // The command needs some sender; this one lives on the stack and is gone when the call
        // returns, so renameTag() must not keep the pointer.
        QAction item;
        renameTag(&item);
        return;
    }
    if (!m_view.getSelectedProject())
        return;
    const QModelIndex row = m_view.selectedRow();
    if (row.isValid())
        m_view.edit(row);
}

void SidebarController::deleteSelected(QAction *) {
    if (m_view.getSidebarTags()) {
        QAction item;
        removeTags(&item);
        return;
    }
    // One confirmation after the other, in row order.
    deleteProjects(m_view.getSelectedProjects());
    // Sheets open without blocking, so for a folder on the disk these lines run while its
    // confirmation is still showing, whatever the answer will be.
    UserDefaultsManagement::setLastSidebarItem(std::nullopt);
    UserDefaultsManagement::setLastProjectURL(std::nullopt);
    UserDefaultsManagement::setLastSelectedURL(std::nullopt);
}

// Works through its own copy of the list, one folder per call. With A and B selected, A is taken
// and B travels in the callback; B is asked about once A is settled, and the empty list ends the
// chain.
void SidebarController::deleteProjects(QList<std::shared_ptr<Project>> projects) {
    if (projects.isEmpty())
        return;
    const std::shared_ptr<Project> project = projects.takeFirst();
    deleteProject(project, [self = QPointer<SidebarController>(this), projects] {
        if (self)
            self->deleteProjects(projects);
    });
}

// Every path must call `next` exactly once, or the folders still waiting would never be reached.
// Without a host the folder is left alone and the chain goes on.
void SidebarController::deleteProject(const std::shared_ptr<Project> &project, const std::function<void()> &next) {
    SidebarHost *controller = host();
    if (!controller) {
        next();
        return;
    }
    if (project->isDefault || project->isBookmark) {
        unlinkRoot(project);
        next();
        return;
    }
    auto *sheet = new QMessageBox(QMessageBox::Information,
                                  QString(),
                                  tr("Are you sure you want to remove project \"%1\" and all files inside?").arg(project->label),
                                  QMessageBox::NoButton, m_view.window());
    sheet->setObjectName(QStringLiteral("removeProjectSheet"));
    sheet->setInformativeText(tr("This action cannot be undone."));
    QPushButton *remove = sheet->addButton(tr("Remove"), QMessageBox::AcceptRole);
    sheet->addButton(tr("Cancel"), QMessageBox::RejectRole);
    sheet->setDefaultButton(remove);
    openSheet(sheet, [this, sheet, remove, project, next](int) {
        // The clicked button decides, not the result number, which QMessageBox leaves undefined
        // for custom buttons. Cancel or Esc keeps the folder, and the next one is still asked
        // about.
        if (sheet->clickedButton() == remove)
            removeProjectFromDisk(project);
        next();
    });
}

void SidebarController::unlinkRoot(const std::shared_ptr<Project> &root) {
    SidebarHost *controller = host();
    const QString rootPath = root->url.path();
    QList<std::shared_ptr<Project>> unlinked;
    // The matches are gathered before anything is removed, so the list being walked does not
    // change underfoot. For the root "/a/Notes" that takes in "/a/Notes" itself and
    // "/a/Notes/Work".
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
    m_view.removeRows(unlinked, false);
    // The selected rows may just have gone, so the selection moves to the top row, if one is left,
    // before the note list is refreshed.
    if (const QModelIndex first = m_model.index(0, 0); first.isValid())
        m_view.selectRowIndexes(QModelIndexList{first}, false);
    if (controller)
        controller->updateTable({});
}

void SidebarController::removeProjectFromDisk(const std::shared_ptr<Project> &project) {
    SidebarHost *controller = host();
    if (!controller)
        return;
    // Deleted for good, not moved to a trash; a link inside is removed, never followed.
    try {
        // A failure comes as an exception, so the editor, the rows and the cached tree below are
        // touched only after a complete removal.
        FileMove::removeItem(project->url.toLocalFile());
    } catch (const std::exception &error) {
        // The folder may be partly gone: the watcher drops the notes whose files went.
        showError(m_view.window(), QString::fromLocal8Bit(error.what()));
        return;
    }
    if (const std::shared_ptr<Note> shown = controller->editorNote()) {
        controller->closeAllOpenedWindows(shown);
        if (const auto folder = shown->project(); folder && folder->url == project->url)
            controller->clearEditor();
    }
    m_view.removeRows({project}, true);
    storage.cleanCachedTree(project->url);
}

void SidebarController::addRoot() {
    auto *panel = new QFileDialog(m_view.window());
    panel->setObjectName(QStringLiteral("addRootPanel"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    // The panel deletes itself on closing, so its choice is read inside this handler. Cancelling
    // also ends here and changes nothing.
    connect(panel, &QDialog::finished, this, [this, panel](int result) {
        const QList<QUrl> urls = panel->selectedUrls();
        if (result != QDialog::Accepted || urls.isEmpty())
            return;
        const QUrl url = urls.first();
        SandboxBookmark &bookmarks = SandboxBookmark::sharedInstance();
        bookmarks.store(url);
        bookmarks.save();
        const auto made = storage.insert(url, true, false);
        if (!made)
            return;
        // The rows come first, then the watcher is restarted, now that the storage knows the new
        // root.
        m_view.insertRows(*made);
        if (SidebarHost *controller = host())
            controller->restartFileWatcher();
    });
    panel->open();
}

std::shared_ptr<Project> SidebarController::createProject(const std::shared_ptr<Project> &in, const QString &name) {
    SidebarHost *controller = host();
    if (!controller)
        return nullptr;
    // Without a parent the folder goes into the default one; with no default folder either,
    // nothing is made.
    const std::shared_ptr<Project> parent = in ? in : storage.getDefault();
    if (!parent)
        return nullptr;
    // A typed name is one folder inside the parent, never a way out of it.
    if (!FolderName::isValid(name)) {
        // The alert is queued, so the caller has its null result before the alert opens. The view
        // is held by a QPointer because it may be gone by then.
        MainQueue::async([self = QPointer<SidebarOutlineView>(&m_view), name] {
            if (self)
                showError(self->window(), FolderName::invalidMessage(name));
        });
        return nullptr;
    }
    const QUrl url = appendingPathComponent(parent->url, name);
    // mkdir makes one level only and fails when the name is taken: a second "Work" in the same
    // parent ends in the alert and leaves the existing folder as it is.
    if (::mkdir(QFile::encodeName(url.toLocalFile()).constData(), 0777) != 0) {
        // errno is turned into text at once, since later calls could overwrite it before the
        // queued alert runs.
        const QString message = QString::fromLocal8Bit(std::strerror(errno));
        MainQueue::async([self = QPointer<SidebarOutlineView>(&m_view), message] {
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
    controller->reloadObservedFolders();
    const QList<std::shared_ptr<Project>> projects = *made;
    // The caller gets the folder before its rows exist. insertRows() has to precede focus(), which
    // selects the row of the new folder.
    MainQueue::async([self = QPointer<SidebarOutlineView>(&m_view), projects] {
        if (!self)
            return;
        self->insertRows(projects);
        if (!projects.isEmpty()) {
            self->focus(projects.first());
            Log::line(QStringLiteral("sidebar table"));
        }
    });
    return projects.isEmpty() ? nullptr : projects.first();
}

std::shared_ptr<Project> SidebarController::getOrCreateProject(const QString &name) {
    const std::shared_ptr<Project> root = storage.getDefault();
    if (!root)
        return nullptr;
    // Names from links and routes are refused quietly.
    if (!FolderName::isValid(name))
        return nullptr;
    // The lookup goes by location, not by label: "Work" matches only the folder of that name
    // directly inside the default folder.
    if (const auto existing = storage.getProjectBy(appendingPathComponent(root->url, name))) {
        MainQueue::async([self = QPointer<SidebarOutlineView>(&m_view), existing] {
            if (self)
                self->focus(existing);
        });
        return existing;
    }
    // A null parent resolves to the same default folder. The name has already passed the check, so
    // an alert from here on can only concern making the folder on the disk.
    return createProject(nullptr, name);
}
