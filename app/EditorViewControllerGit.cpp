/*
 * Commits, pulls, snapshots and restores the notes' git repositories without holding up the
 * interface. Commands and timer ticks start on the main thread, gather what they need and add an
 * operation to the git queue; alerts and editor updates come back through MainQueue. Commits,
 * pulls and snapshots mark their start time while they run, which the pull check reads to tell a
 * busy queue from a stuck one. GitWork::prevCommit links successive restores, so that the text is
 * saved before the first of a series and not before each.
 */
#include "app/EditorViewController.h"

#include "app/GitWork.h"
#include "app/MainWindowHost.h"
#include "app/View/EditTextView.h"
#include "app/AppDelegate.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Git/Commit.h"
#include "core/Git/GitBackupSchedule.h"
#include "core/Git/GitError.h"
#include "core/MainQueue.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <exception>

namespace {

using WindowRef = std::shared_ptr<const QPointer<QWidget>>;

// Returns at once, since open() does not block; the box is therefore on the heap and deletes
// itself when closed. With a null window it blocks the whole application instead of one window.
void showWindowModalAlert(QWidget *window, QMessageBox::Icon icon, const QString &message, const QString &text) {
    auto *alert = new QMessageBox(icon, QGuiApplication::applicationDisplayName(), message, QMessageBox::NoButton, window);
    alert->setInformativeText(text);
    alert->setDefaultButton(alert->addButton(EditorViewController::tr("OK"), QMessageBox::AcceptRole));
    alert->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

// Can be called from the git queue. The operation carries a shared pointer to the QPointer, and
// the QPointer itself is read on the main thread, where the window may be destroyed. If the window
// is gone by then, the alert still appears, without a parent.
void showGitError(const WindowRef &window, const QString &text) {
    MainQueue::async([window, text] {
        showWindowModalAlert(window->data(), QMessageBox::Critical, EditorViewController::tr("Git error"), text);
    });
}

// The git queue's mark that an operation runs, for the pull check's stuck-queue test.
class OperationDateMark {
public:
    OperationDateMark() : m_started(GitBackupSchedule::now()) { GitWork::setGitQueueOperationDate(m_started); }
    // Clearing in the destructor covers early returns and exceptions as well. It passes back the
    // same date the constructor set.
    ~OperationDateMark() { GitWork::clearGitQueueOperationDate(m_started); }
    // A copy would clear the mark when it went away, while the operation was still running.
    OperationDateMark(const OperationDateMark &) = delete;
    OperationDateMark &operator=(const OperationDateMark &) = delete;

private:
    QDateTime m_started;
};

// On the git queue. Nothing to commit is no error; any other failure goes to the "Git error" sheet.
void runRevision(Project &folder, const std::optional<QString> &message, const WindowRef &window) {
    // Declared before the lock and so destroyed after it: the mark covers waiting for the lock,
    // the work and the release.
    const OperationDateMark running;
    const std::optional<GitDirectoryLock> held = folder.lockGitDirectory();
    if (!held)
        return;
    try {
        folder.saveRevision(message);
    } catch (const GitError &error) {
        if (error.kind() != GitError::Kind::noAddedFiles)
            showGitError(window, error.associatedValue());
    } catch (const std::exception &error) {
        showGitError(window, GitError::textOf(error));
    }
}

// On the git queue: the commit before a restore. False when the file must be left alone: the
// commit failed, so the current text would have no saved copy.
bool autoSaveBeforeRestore(Project &folder, const WindowRef &window) {
    const OperationDateMark running;
    const std::optional<GitDirectoryLock> held = folder.lockGitDirectory();
    if (!held) {
        showGitError(window, EditorViewController::tr("The repository is still busy with earlier git work"));
        return false;
    }
    try {
        folder.commit(QStringLiteral("Auto save on history checkout"));
    } catch (const GitError &error) {
        // Nothing to commit means the history already holds the current text, so the restore may
        // go on. Sharing is skipped, as there is no new commit.
        if (error.kind() == GitError::Kind::noAddedFiles)
            return true;
        showGitError(window, error.associatedValue());
        return false;
    } catch (const std::exception &error) {
        showGitError(window, GitError::textOf(error));
        return false;
    }
    // The commit holds the text; a failed pull or push is shown but does not stop the restore.
    try {
        folder.shareRevision();
    } catch (const std::exception &error) {
        showGitError(window, GitError::textOf(error));
    }
    return true;
}

}

void EditorViewController::scheduleSnapshots() {
    if (UserDefaultsManagement::backupManually())
        return;
    // May be queued and run later, so it holds the controller weakly and does nothing if that has
    // been destroyed meanwhile.
    auto start = [self = QPointer<EditorViewController>(this)] {
        if (!self)
            return;
        self->snapshotsTimer.stop();
        // Scheduling can happen many times; the unique connection keeps one tick from starting
        // several snapshots.
        connect(&self->snapshotsTimer, &QTimer::timeout, self, &EditorViewController::makeFullSnapshot,
                Qt::UniqueConnection);
        self->snapshotsTimer.start(GitBackupSchedule::snapshotCheckMilliseconds);
    };
    // A QTimer must be started and stopped on its own thread, so a call from elsewhere is sent to
    // the main queue.
    if (MainQueue::isMainThread())
        start();
    else
        MainQueue::async(start);
}

void EditorViewController::schedulePull() {
    if (UserDefaultsManagement::backupManually())
        return;
    auto start = [self = QPointer<EditorViewController>(this)] {
        if (!self)
            return;
        self->pullTimer.stop();
        connect(&self->pullTimer, &QTimer::timeout, self, &EditorViewController::pull, Qt::UniqueConnection);
        // The interval is read at this moment. A changed setting takes effect when schedulePull()
        // is called again, which stops the timer and starts it anew.
        self->pullTimer.start(GitBackupSchedule::timerMilliseconds(UserDefaultsManagement::pullInterval()));
    };
    if (MainQueue::isMainThread())
        start();
    else
        MainQueue::async(start);
}

void EditorViewController::stopPull() {
    pullTimer.stop();
}

void EditorViewController::makeFullSnapshot() {
    const QTime time = GitBackupSchedule::now().time();
    // A tick is just a chance to take a snapshot: the time, the interval settings and lastSnapshot
    // decide whether one is due.
    if (!GitBackupSchedule::takeSnapshot(time, UserDefaultsManagement::snapshotsInterval(),
                                         UserDefaultsManagement::snapshotsIntervalMinutes(), lastSnapshot))
        return;
    // Captures nothing of the controller, so the queued work does not depend on its lifetime.
    GitWork::gitQueue()->addOperation([] {
        const OperationDateMark running;
        Storage::shared().snapshotGitProjects();
    });
}

void EditorViewController::pull() {
    // Compares the current time with the running operation's mark and the busy flag, and then
    // skips this tick, replaces the queue or goes straight on.
    switch (GitBackupSchedule::pullCheck(GitBackupSchedule::now(), GitWork::gitQueueOperationDate(),
                                         GitWork::gitQueueBusy)) {
    case GitBackupSchedule::PullCheck::skip:
        Log::line(QStringLiteral("Git pull skipped"));
        return;
    case GitBackupSchedule::PullCheck::restartQueue:
        // The case goes on to the pull below, where gitQueue() is asked again, so the operation
        // lands on the new queue.
        GitWork::restartGitQueue();
        Log::line(QStringLiteral("Git queue restart"));
        break;
    case GitBackupSchedule::PullCheck::pull:
        break;
    }
    GitWork::gitQueue()->addOperation([] {
        const OperationDateMark running;
        Storage::shared().pullAll(false);
    });
}

// Looks for a repository from the most specific place to the least: the selected note's folder,
// the selected folder, then the default one. A place without a repository does not end the search,
// so a note in an untracked folder still leads to the selected folder's repository. Null means
// none of them has one.
std::shared_ptr<Project> EditorViewController::getGitProject() const {
    MainWindowHost *main = EditorViewController::mainViewController();
    if (!main)
        return nullptr;
    if (const std::shared_ptr<Note> note = main->listSelectedNote(); note && note->project()) {
        if (auto folder = note->project()->getGitProject())
            return folder;
    }
    if (const std::shared_ptr<Project> selected = main->getSelectedProject()) {
        if (auto folder = selected->getGitProject())
            return folder;
    }
    if (const std::shared_ptr<Project> fallback = Storage::shared().getDefault())
        return fallback->getGitProject();
    return nullptr;
}

void EditorViewController::saveRevision() {
    // May be null here: the alert about a missing repository can do without a window, while the
    // steps after it cannot.
    QWidget *window = vcEditor ? vcEditor->window() : nullptr;
    const std::shared_ptr<Project> folder = getGitProject();
    if (!folder) {
        showWindowModalAlert(window, QMessageBox::Critical, tr("Repository not found"),
                             tr("Please init git repository before (Preferences -> Git -> Init/commit)"));
        return;
    }
    if (!window)
        return;
    const auto windowRef = std::make_shared<const QPointer<QWidget>>(window);
    if (!UserDefaultsManagement::askCommitMessage()) {
        // The lambda shares ownership of the folder, so the project outlives any wait in the
        // queue.
        GitWork::gitQueue()->addOperation([folder, windowRef] { runRevision(*folder, std::nullopt, windowRef); });
        return;
    }

    // Shown with open(), so this method returns while the prompt is still up. The commit is queued
    // from its accepted signal, and cancelling queues nothing.
    auto *prompt = new QDialog(window);
    prompt->setObjectName(QStringLiteral("commitMessagePrompt"));
    prompt->setWindowModality(Qt::WindowModal);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(prompt);
    layout->addWidget(new QLabel(tr("Commit message:"), prompt));
    auto *field = new QLineEdit(prompt);
    field->setFixedSize(290, 60);
    field->setText(UserDefaultsManagement::lastCommitMessage().value_or(QString()));
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(prompt);
    QPushButton *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, prompt, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, prompt, &QDialog::reject);
    // The field is a child of the prompt, and the prompt is also the connection's context, so the
    // raw pointer is not used after the dialog is gone.
    connect(prompt, &QDialog::accepted, prompt, [folder, windowRef, field] {
        const QString text = field->text();
        std::optional<QString> message;
        // An empty field gives no message, the same as when the user isn't asked, and leaves the
        // remembered one in place for the next prompt.
        if (!text.isEmpty()) {
            message = text;
            UserDefaultsManagement::setLastCommitMessage(text);
        }
        if (!windowRef->data())
            return;
        GitWork::gitQueue()->addOperation([folder, message, windowRef] { runRevision(*folder, message, windowRef); });
    });
    prompt->open();
    field->setFocus();
}

// An edit ends a series of restores (textDidChange() clears prevCommit), so the next restore
// saves the edited text first.
void EditorViewController::checkoutRevision(const std::shared_ptr<const Commit> &commit) {
    MainWindowHost *main = EditorViewController::mainViewController();
    EditTextView *editor = vcEditor.data();
    const std::shared_ptr<Note> note = editor ? editor->note : nullptr;
    if (!main || !commit || !note)
        return;
    QWidget *window = editor->window();
    const auto windowRef = std::make_shared<const QPointer<QWidget>>(window);
    std::shared_ptr<Project> autoSave;
    // An empty prevCommit marks the first restore of a series. Restoring A and then B saves the
    // text before A; at B prevCommit is A, so the text A brought back is not committed as if the
    // user had written it. A note outside any repository leaves autoSave null.
    if (!GitWork::prevCommit && window && note->project())
        autoSave = note->project()->getGitProject();
    // Set at once, not when the operation runs, so a second restore chosen while the first still
    // waits counts as part of the same series.
    GitWork::prevCommit = commit;

    GitWork::gitQueue()->addOperation([note, commit, autoSave, windowRef] {
        // The editor's waiting write goes first: it would otherwise miss the commit and could
        // land after the restore, over the restored text.
        note->waitForPendingWrite();
        if (autoSave && !autoSaveBeforeRestore(*autoSave, windowRef)) {
            // prevCommit is read and written on the main thread, hence the hop. A later restore
            // may have put its own commit there by now, and the comparison leaves that one alone.
            MainQueue::async([commit] {
                // No saved copy was made: the next restore tries the auto-save again.
                if (GitWork::prevCommit == commit)
                    GitWork::prevCommit.reset();
            });
            return;
        }
        note->checkout(*commit);
        // Queued after the checkout, so the reload finds the restored file. Note, editors and list
        // are then updated on the main thread.
        MainQueue::async([note] {
            note->forceReload();
            note->cache();
            // The note may be open in several windows; each editor showing it is refilled, after
            // the reload has put the restored text into the note.
            for (EditTextView *view : AppDelegate::getEditTextViews()) {
                if (view->note == note)
                    view->fill(note, false, true);
            }
            // Looked up now and not captured earlier, as the main window may have closed while git
            // was working.
            MainWindowHost *controller = EditorViewController::mainViewController();
            if (controller)
                controller->reloadRow(note);
            // Compares tags after the reload, so it sees the restored text. If that text drops one
            // tag and brings back another, the sidebar gets both changes. The scan itself runs
            // even without a main window.
            const auto [added, removed] = note->scanContentTags();
            if (controller) {
                if (!added.isEmpty())
                    controller->insertTags(note);
                if (!removed.isEmpty())
                    controller->removeTags(removed);
            }
        });
    });
}
