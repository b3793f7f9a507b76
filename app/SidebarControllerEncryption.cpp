// Encrypting, locking, unlocking and decrypting whole folders, with the tag rows, the list,
// the folder rows and every open editor kept in step.
#include "app/SidebarController.h"

#include "app/Helpers/NoteNotice.h"
#include "app/NoteLockTraces.h"
#include "app/View/SidebarHost.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/MainQueue.h"

#include <QAction>
#include <QMessageBox>

#include <algorithm>

void SidebarController::reloadSelectedRows() {
    for (const QModelIndex &index : m_view.selectedRowsInOrder())
        m_model.reloadItem(index);
}

// The first selected folder picks one of three ways for the whole selection: not encrypted leads
// to encrypt(), encrypted with a password in memory to lock(), encrypted without one to unlock().
// Only locking happens at once; the other two wait for the password.
void SidebarController::toggleFolderLock(QAction *sender) {
    SidebarHost *controller = host();
    const QList<std::shared_ptr<Project>> projects = m_view.getSelectedProjects();
    if (!controller || projects.isEmpty())
        return;
    const std::shared_ptr<Project> &first = projects.first();
    // The password arrives later through a callback, so the controller is held by a QPointer and
    // the folders by value: the selection may have changed by then, but the folders asked about
    // are the ones handled.
    QPointer<SidebarController> self(this);
    if (!first->isEncrypted) {
        controller->getMasterPassword(true, [self, projects](const QString &password) {
            if (self)
                self->encrypt(projects, password);
        });
        return;
    }
    if (first->password) {
        lock(projects);
        return;
    }
    const std::optional<QString> action =
        sender && !sender->objectName().isEmpty() ? std::optional(sender->objectName()) : std::nullopt;
    // An empty folder takes whatever password comes first and encrypts its next notes with it:
    // that one must be typed twice.
    const bool allEmpty = std::all_of(projects.cbegin(), projects.cend(), [this](const auto &project) {
        // Folders that are not locked do not count against the result. One locked folder without
        // notes gives true; add a locked folder with three notes and it is false, since those
        // notes can prove the password.
        return !project->isLocked() || storage.getNotesBy(*project).isEmpty();
    });
    controller->getMasterPassword(allEmpty, [self, projects, action](const QString &password) {
        if (self)
            self->unlock(projects, password, action);
    });
}

void SidebarController::removeFolderEncryption(QAction *) {
    SidebarHost *controller = host();
    const QList<std::shared_ptr<Project>> projects = m_view.getSelectedProjects();
    // Here too only the first folder is tested; the password then goes to decrypt() for all of
    // them.
    if (!controller || projects.isEmpty() || !projects.first()->isEncrypted)
        return;
    controller->getMasterPassword(false, [self = QPointer<SidebarController>(this), projects](const QString &password) {
        if (self)
            self->decrypt(projects, password);
    });
}

void SidebarController::unlockSelected() {
    SidebarHost *controller = host();
    if (!controller)
        return;
    const QList<std::shared_ptr<Project>> projects = m_view.getSelectedProjects();
    controller->getMasterPassword(false, [self = QPointer<SidebarController>(this), projects](const QString &password) {
        if (self)
            self->unlock(projects, password, std::nullopt);
    });
}

QList<std::shared_ptr<Note>> SidebarController::notesOf(const QList<std::shared_ptr<Project>> &projects) const {
    QList<std::shared_ptr<Note>> notes;
    for (const auto &project : projects)
        notes += storage.getNotesBy(*project);
    return notes;
}

void SidebarController::encrypt(const QList<std::shared_ptr<Project>> &projects, const QString &password) {
    // Collected from the notes before any folder is encrypted, then copied into the queued step
    // that sweeps them.
    const NoteLockTraces traces(notesOf(projects));
    QList<std::pair<std::shared_ptr<Note>, QString>> failures;
    // One failure list is shared by all folders, so the user gets a single notice after the last
    // one.
    for (const auto &project : projects)
        project->encrypt(password, &failures);
    NoteNotice::showLockFailures(&m_view, failures);
    MainQueue::async([self = QPointer<SidebarController>(this), traces] {
        // Swept ahead of the check below, so it happens even when the controller or its host is
        // gone by then.
        traces.sweep();
        SidebarHost *controller = self ? self->host() : nullptr;
        if (!self || !controller)
            return;
        controller->enableLockedProject();
        self->reloadSelectedRows();
        controller->refillEditAreas();
    });
}

void SidebarController::lock(const QList<std::shared_ptr<Project>> &projects) {
    SidebarHost *controller = host();
    if (!controller)
        return;
    const NoteLockTraces traces(notesOf(projects));
    // The folders are locked before anything is redrawn, so that the list, the rows and the
    // editors refresh from the locked state.
    for (const auto &project : projects)
        project->lock();
    traces.sweep();
    // The list and the main editor are touched only when the folder on show is among the locked
    // ones; the rows and other open editors are refreshed in any case.
    if (const auto selected = m_view.getSelectedProject(); selected && projects.contains(selected)) {
        controller->enableLockedProject();
        controller->updateTable([] {});
        controller->clearEditor();
    }
    for (const auto &project : projects)
        m_model.reloadItem(m_model.indexOf(*project));
    controller->refillEditAreas();
}

void SidebarController::unlock(const QList<std::shared_ptr<Project>> &projects, const QString &password,
                               const std::optional<QString> &action) {
    QList<std::shared_ptr<Note>> unlocked;
    bool emptyMet = false;
    for (const auto &project : projects) {
        const auto [notes, opened] = project->unlock(password);
        // The first list tells whether the folder has notes at all, the second which of them
        // opened; an empty folder cannot show that a password is wrong.
        if (notes.isEmpty())
            emptyMet = true;
        else
            unlocked.append(opened);
    }
    m_view.showTags(unlocked);
    const bool oneEmptyFolder = projects.size() == 1 && emptyMet;
    MainQueue::async([self = QPointer<SidebarController>(this), nothing = unlocked.isEmpty(), oneEmptyFolder, action] {
        SidebarHost *controller = self ? self->host() : nullptr;
        if (!self || !controller)
            return;
        // A single folder with no notes opens nothing and still passes. A single folder with four
        // notes of which none opened gets the alert, and two folders of which one opened get none.
        if (nothing && !oneEmptyFolder) {
            self->wrongPassAlert();
            return;
        }
        controller->disableLockedProject();
        const bool newNote = action == QLatin1String("menu.newNote");
        controller->updateTable([self, newNote] {
            if (!newNote)
                return;
            // The new note waits for the table's callback and then one more turn of the main
            // queue, so the host is looked up again in case it has gone meanwhile.
            MainQueue::async([self] {
                if (SidebarHost *main = self ? self->host() : nullptr)
                    main->createNewNote();
            });
        });
        self->reloadSelectedRows();
    });
}

void SidebarController::decrypt(const QList<std::shared_ptr<Project>> &projects, const QString &password) {
    int decryptedCount = 0;
    // A folder with notes that opened none of them: that password was not its own.
    bool refused = false;
    for (const auto &project : projects) {
        // Counted before decrypting, so that "had notes, opened none" can be told from "had no
        // notes".
        const qsizetype notes = project->storage.getNotesBy(*project).size();
        const QList<std::shared_ptr<Note>> decrypted = project->decrypt(password);
        decryptedCount += int(decrypted.size());
        refused = refused || (notes > 0 && decrypted.isEmpty());
        m_view.showTags(decrypted);
    }
    MainQueue::async([self = QPointer<SidebarController>(this), decryptedCount, refused] {
        SidebarHost *controller = self ? self->host() : nullptr;
        if (!self || !controller)
            return;
        // Both branches can run. Three notes decrypted in one folder and none of two in another
        // give a refresh and the alert; a lone empty folder gives only the refresh; a lone refused
        // folder only the alert.
        if (decryptedCount > 0 || !refused) {
            controller->disableLockedProject();
            controller->reloadNoteList();
            controller->updateTable([] {});
            self->reloadSelectedRows();
        }
        if (refused)
            self->wrongPassAlert();
    });
}

void SidebarController::wrongPassAlert() {
    auto *sheet = new QMessageBox(QMessageBox::Critical, QString(), tr("Wrong password"), QMessageBox::Ok, m_view.window());
    sheet->setObjectName(QStringLiteral("wrongPasswordSheet"));
    // No follow-up is needed: openSheet() skips an empty function and deletes the sheet itself.
    openSheet(sheet, {});
}
