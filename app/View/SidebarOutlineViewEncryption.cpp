// Encrypting, locking, unlocking and decrypting whole folders, with the tag rows, the list,
// the folder rows and every open editor kept in step.
#include "app/View/SidebarOutlineView.h"

#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/Helpers/NoteNotice.h"
#include "app/NoteLockTraces.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/ViewController.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/MainQueue.h"

#include <QAction>
#include <QMessageBox>

#include <algorithm>

namespace {

// Goes over every editor view the application delegate lists, so separate note windows are
// refilled too. Null views and views without an editor controller are skipped.
void refillEditors() {
    for (EditTextView *view : AppDelegate::getEditTextViews()) {
        if (view && view->editorViewController)
            view->editorViewController->refillEditArea(false);
    }
}

} // namespace

// Works on the selection at the moment of the call. encrypt(), unlock() and decrypt() call it from
// a queued block, so the rows redrawn are the ones selected by then.
void SidebarOutlineView::reloadSelectedRows() {
    for (const QModelIndex &index : selectedRowsInOrder())
        m_model.reloadItem(index);
}

// The first selected folder decides for the whole selection: not encrypted leads to encrypt(),
// encrypted with a password held to lock(), otherwise to unlock(). With a plain folder first and a
// locked one second, both go to encrypt().
void SidebarOutlineView::toggleFolderLock(QAction *sender) {
    ViewController *controller = ViewController::shared();
    const QList<std::shared_ptr<Project>> projects = getSelectedProjects();
    if (!controller || projects.isEmpty())
        return;
    const std::shared_ptr<Project> &first = projects.first();
    // The password arrives in a callback that may outlive the view; the guarded pointer is null by
    // then and the command is dropped.
    QPointer<SidebarOutlineView> self(this);
    if (!first->isEncrypted) {
        controller->getMasterPassword(true, [self, projects](const QString &password) {
            if (self)
                self->encrypt(projects, password);
        });
        return;
    }
    // A password held in memory means the folder is open, so locking it needs no question.
    if (first->password) {
        lock(projects);
        return;
    }
    // The name travels through the password prompt to unlock(). Without a sender, or with an
    // unnamed one, it stays absent and no note is created afterwards.
    const std::optional<QString> action =
        sender && !sender->objectName().isEmpty() ? std::optional(sender->objectName()) : std::nullopt;
    // An empty folder takes whatever password comes first and encrypts its next notes with it:
    // that one must be typed twice.
    const bool allEmpty = std::all_of(projects.cbegin(), projects.cend(), [this](const auto &project) {
        return !project->isLocked() || storage.getNotesBy(*project).isEmpty();
    });
    controller->getMasterPassword(allEmpty, [self, projects, action](const QString &password) {
        if (self)
            self->unlock(projects, password, action);
    });
}

void SidebarOutlineView::removeFolderEncryption(QAction *) {
    ViewController *controller = ViewController::shared();
    const QList<std::shared_ptr<Project>> projects = getSelectedProjects();
    // Only the first folder is tested; the others go to decrypt() as they are.
    if (!controller || projects.isEmpty() || !projects.first()->isEncrypted)
        return;
    controller->getMasterPassword(false, [self = QPointer<SidebarOutlineView>(this), projects](const QString &password) {
        if (self)
            self->decrypt(projects, password);
    });
}

QList<std::shared_ptr<Note>> SidebarOutlineView::notesOf(const QList<std::shared_ptr<Project>> &projects) const {
    QList<std::shared_ptr<Note>> notes;
    for (const auto &project : projects)
        notes += storage.getNotesBy(*project);
    return notes;
}

void SidebarOutlineView::encrypt(const QList<std::shared_ptr<Project>> &projects, const QString &password) {
    // Built before the loop, while the notes are still unencrypted, and copied into the queued
    // block that sweeps after it.
    const NoteLockTraces traces(notesOf(projects));
    QList<std::pair<std::shared_ptr<Note>, QString>> failures;
    for (const auto &project : projects)
        project->encrypt(password, &failures);
    // The failures of all folders were gathered in one list, so they are reported in one call.
    NoteNotice::showLockFailures(this, failures);
    MainQueue::async([self = QPointer<SidebarOutlineView>(this), traces] {
        // Comes before the guard, so the sweep happens even when the view or the controller is
        // gone.
        traces.sweep();
        ViewController *controller = ViewController::shared();
        if (!self || !controller)
            return;
        controller->enableLockedProject();
        self->reloadSelectedRows();
        refillEditors();
    });
}

// Without a controller nothing is locked at all. Unlike encrypt(), the work is done before the
// call returns, sweep included.
void SidebarOutlineView::lock(const QList<std::shared_ptr<Project>> &projects) {
    ViewController *controller = ViewController::shared();
    if (!controller)
        return;
    const NoteLockTraces traces(notesOf(projects));
    for (const auto &project : projects)
        project->lock();
    traces.sweep();
    // The list and the main editor change only when the folder selected last is among the locked
    // ones, compared as the same object.
    if (const auto selected = getSelectedProject(); selected && projects.contains(selected)) {
        controller->enableLockedProject();
        controller->updateTable([] {});
        if (controller->editor)
            controller->editor->clear();
    }
    // Rows are found by folder, not by selection, because the caller may lock folders that are not
    // selected.
    for (const auto &project : projects)
        m_model.reloadItem(m_model.indexOf(*project));
    refillEditors();
}

// One password is tried on every folder. A folder that stays shut raises no alert as long as
// another one opened a note: with two notes opened in the first folder and none in the second, the
// unlock counts as done.
void SidebarOutlineView::unlock(const QList<std::shared_ptr<Project>> &projects, const QString &password,
                                const std::optional<QString> &action) {
    QList<std::shared_ptr<Note>> unlocked;
    bool emptyMet = false;
    for (const auto &project : projects) {
        const auto [notes, opened] = project->unlock(password);
        if (notes.isEmpty())
            emptyMet = true;
        else
            unlocked.append(opened);
    }
    showTags(unlocked);
    // A single folder without notes has nothing to test the password on, so opening no note is no
    // sign of a wrong one.
    const bool oneEmptyFolder = projects.size() == 1 && emptyMet;
    MainQueue::async([self = QPointer<SidebarOutlineView>(this), nothing = unlocked.isEmpty(), oneEmptyFolder, action] {
        ViewController *controller = ViewController::shared();
        if (!self || !controller)
            return;
        if (nothing && !oneEmptyFolder) {
            self->wrongPassAlert();
            return;
        }
        controller->disableLockedProject();
        const bool newNote = action == QLatin1String("menu.newNote");
        controller->updateTable([newNote] {
            if (!newNote)
                return;
            // The note is created one turn of the main queue after the table's callback, not
            // inside it.
            MainQueue::async([] {
                if (ViewController *main = ViewController::shared())
                    main->createNote(QString(), QString(), std::nullopt, false);
            });
        });
        self->reloadSelectedRows();
    });
}

void SidebarOutlineView::decrypt(const QList<std::shared_ptr<Project>> &projects, const QString &password) {
    int decryptedCount = 0;
    // A folder with notes that opened none of them: that password was not its own.
    bool refused = false;
    for (const auto &project : projects) {
        // Counted before decrypting, to tell an empty folder from one whose notes stayed shut.
        const qsizetype notes = project->storage.getNotesBy(*project).size();
        const QList<std::shared_ptr<Note>> decrypted = project->decrypt(password);
        decryptedCount += int(decrypted.size());
        refused = refused || (notes > 0 && decrypted.isEmpty());
        showTags(decrypted);
    }
    MainQueue::async([self = QPointer<SidebarOutlineView>(this), decryptedCount, refused] {
        ViewController *controller = ViewController::shared();
        if (!self || !controller)
            return;
        // Three notes opened in one folder and none of two in another gives both the refresh and
        // the alert. Empty folders alone give the refresh only, and a lone refused folder the
        // alert only.
        if (decryptedCount > 0 || !refused) {
            controller->disableLockedProject();
            if (controller->notesTableView)
                controller->notesTableView->reloadData();
            controller->updateTable([] {});
            self->reloadSelectedRows();
        }
        if (refused)
            self->wrongPassAlert();
    });
}

void SidebarOutlineView::wrongPassAlert() {
    auto *sheet = new QMessageBox(QMessageBox::Critical, QString(), tr("Wrong password"), QMessageBox::Ok, window());
    sheet->setObjectName(QStringLiteral("wrongPasswordSheet"));
    openSheet(sheet, {});
}
