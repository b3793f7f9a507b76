// Moving notes between folders, pinning, and deleting for good from the main window.
#include "app/ViewController.h"

#include "app/Helpers/Alert.h"
#include "app/NoteLockTraces.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/NameHelper.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/SearchQuery.h"
#include "core/Business/Storage.h"
#include "core/Business/NoteContainer.h"
#include "core/Extensions/UrlPaths.h"
#include "core/MainQueue.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

void moveError(QWidget *parent, const QString &text) {
    Alert::show(QMessageBox::Critical, parent, QCoreApplication::translate("ViewController", "Move error"), text);
}

// The selection model returns rows in no promised order, hence the search for the smallest: rows
// 7, 3 and 5 give 3, the topmost one.
std::optional<int> lowestSelectedRow(const NotesTableView *list) {
    if (!list)
        return std::nullopt;
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return std::min_element(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.row() < b.row(); })->row();
}

// Selects what has moved up into the freed place, or the new last row. If row 9 of ten notes was
// removed, nine are left and min(9, 8) selects row 8.
void selectNear(NotesTableView *list, std::optional<int> row) {
    if (!list || !row || *row < 0 || list->countNotes() == 0)
        return;
    list->selectRow(std::min(*row, list->countNotes() - 1));
}

} // namespace

// Settles the folder's password first, then moves the notes and encrypts them with it. The
// completion gets true only if every note was moved and, for an encrypted folder, encrypted as
// well. A null project and the refusal below return without calling it.
void ViewController::moveReq(const QList<std::shared_ptr<Note>> &notes, const std::shared_ptr<Project> &project,
                             const std::function<void(bool)> &completion) {
    if (!project)
        return;
    const auto done = [completion](bool moved) {
        if (completion)
            completion(moved);
    };
    // One encrypted note is enough to refuse the whole batch, before anything has moved.
    if (project->isEncrypted && std::any_of(notes.begin(), notes.end(), [](const auto &note) { return note->isEncrypted(); })) {
        moveError(view(), tr("You cannot move an already encrypted note to an encrypted directory. You must first "
                             "decrypt the note and repeat the steps."));
        return;
    }
    // The moved notes are encrypted with the folder's password; one that cannot be stays plain
    // and readable where it now is.
    const auto moveAndEncrypt = [this, notes, project, done](const QString &password) {
        // Taken at the old place, where the images still lie.
        const NoteLockTraces traces(password.isEmpty() ? QList<std::shared_ptr<Note>>() : notes);
        bool moved = move(notes, project);
        // An empty password stands for a plain folder: no traces are collected above and nothing
        // is encrypted here.
        if (!password.isEmpty()) {
            for (const std::shared_ptr<Note> &note : notes) {
                if (note->isEncrypted())
                    continue;
                // Unlocking straight after encrypting leaves the note open, in line with its
                // folder, which is unlocked at this point.
                if (note->encrypt(password) && note->unLock(password)) {
                    note->setPassword(password);
                    continue;
                }
                // The caller is told false although the file itself may already lie in the new
                // folder.
                moved = false;
                moveError(view(), tr("\"%1\" was moved but could not be encrypted; it stays readable in the folder.")
                                      .arg(note->getFileName()));
            }
        }
        traces.sweep();
        done(moved);
    };
    // A locked folder has to be opened first, so this call returns before anything has moved and
    // the rest follows from the password callback.
    if (project->isEncrypted && project->isLocked()) {
        getMasterPassword(false, [weak = QPointer<ViewController>(this), project, moveAndEncrypt,
                                  done](const QString &password) {
            MainQueue::async([weak, project, moveAndEncrypt, done, password] {
                if (!weak)
                    return;
                if (weak->sidebarOutlineView)
                    weak->sidebarOutlineView->unlock({project}, password, std::nullopt);
                // Whether the unlock worked is read from the folder: a password that is still
                // unset means it failed, and the notes stay where they are.
                if (!project->password) {
                    done(false);
                    return;
                }
                moveAndEncrypt(*project->password);
            });
        });
        return;
    }
    moveAndEncrypt(project->isEncrypted ? project->password.value_or(QString()) : QString());
}

// Goes through the notes one by one; a failure is shown and the rest still move. Notes already in
// the target folder are skipped and count as success, so false means that at least one note could
// not be locked or moved.
bool ViewController::move(const QList<std::shared_ptr<Note>> &notes, const std::shared_ptr<Project> &project) {
    if (!project)
        return false;
    // Read before any row is removed, because removing rows changes the selection.
    const std::optional<int> lowest = lowestSelectedRow(notesTableView);
    bool allMoved = true;
    const SearchQuery query = storage.searchQuery();
    // An unlocked note is locked before it moves.
    QList<std::shared_ptr<Note>> unlocked = notes;
    unlocked.removeIf([](const std::shared_ptr<Note> &note) { return !note->isUnlocked(); });
    const NoteLockTraces traces(unlocked);
    for (const std::shared_ptr<Note> &note : notes) {
        const std::shared_ptr<Project> from = note->project();
        if (from && from->url == project->url)
            continue;
        if (note->isEncrypted() && note->isUnlocked() && !note->lock()) {
            allMoved = false;
            moveError(view(), tr("\"%1\" could not be locked before the move.").arg(note->getFileName()));
            continue;
        }
        // The links are read at the old place; the images follow only once the file has moved.
        if (note->container() == NoteContainer::none && !note->isLoaded())
            note->forceReload();
        QString failure;
        // The note keeps its file name in the new folder; a failed move leaves its reason in
        // failure for the alert.
        if (!note->move(appendingPathComponent(project->url, note->url().fileName()), project, false, &failure)) {
            allMoved = false;
            moveError(view(), failure);
            continue;
        }
        note->moveImages(project, from);
        // A note that still fits the query keeps its row. One that no longer does is taken out,
        // and the selection goes to the row nearest the old topmost one.
        if (!query.isFit(*note) && notesTableView) {
            notesTableView->removeRows({note}, true);
            selectNear(notesTableView, lowest);
        }
        note->invalidateCache();
    }
    traces.sweep();
    if (editor)
        editor->clear();
    return allMoved;
}

// With toggle false the pins stay as they are, and only the order and the rows of the given notes
// are refreshed.
void ViewController::pin(const QList<std::shared_ptr<Note>> &selectedNotes, bool toggle) {
    if (selectedNotes.isEmpty())
        return;
    // Every given note changes, listed on screen or not.
    if (toggle) {
        for (const std::shared_ptr<Note> &note : selectedNotes)
            note->togglePin();
    }
    if (!notesTableView)
        return;
    NotesTableView &list = *notesTableView;
    // Sorted after the toggling, so the order already reflects the new pins.
    const QList<std::shared_ptr<Note>> sorted = storage.sortNotes(list.getNoteList());
    for (const std::shared_ptr<Note> &note : selectedNotes) {
        // Looked up afresh for each note, since an earlier moveRow may have shifted the others. A
        // note at row 6 that sorts first is moved from 6 to 0.
        const std::optional<int> row = list.getIndex(note);
        if (!row)
            continue;
        if (const qsizetype to = sorted.indexOf(note); to >= 0)
            list.moveRow(*row, static_cast<int>(to), sorted);
        list.reloadRow(note);
    }
}

namespace {

// The confirmation of a delete for good; `confirmed` runs only after "Remove note(s)".
void confirmRemoval(ViewController &controller, qsizetype count, std::function<void()> confirmed) {
    QWidget *window = controller.view() ? controller.view()->window() : nullptr;
    auto *box = new QMessageBox(window);
    box->setObjectName(QStringLiteral("removeForeverAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(ViewController::tr("Are you sure you want to irretrievably delete %1 note(s)?").arg(count));
    box->setInformativeText(ViewController::tr("This action cannot be undone."));
    QPushButton *remove = box->addButton(ViewController::tr("Remove note(s)"), QMessageBox::AcceptRole);
    box->addButton(ViewController::tr("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(remove);
    controller.setAlert(box);
    QObject::connect(box, &QMessageBox::finished, &controller,
                     [weak = QPointer<ViewController>(&controller), box, remove, confirmed = std::move(confirmed)] {
                         // Compares the button itself, so closing the box by Cancel or Escape does
                         // not count as consent.
                         const bool chosen = box->clickedButton() == remove;
                         if (!weak)
                             return;
                         // Cleared before the action runs, so the controller no longer points to a
                         // box that is about to delete itself.
                         weak->setAlert(nullptr);
                         if (chosen)
                             confirmed();
                     });
    // open() returns at once, so whatever depends on the answer must be in `confirmed`, not after
    // the call.
    box->open();
}

} // namespace

void ViewController::removeForever() {
    if (!notesTableView)
        return;
    if (const auto selected = notesTableView->getSelectedNotes())
        removeForever(*selected);
}

void ViewController::removeForever(const QList<std::shared_ptr<Note>> &notes) {
    if (notes.isEmpty())
        return;
    // The list is captured by value: the notes deleted are the ones the question counted, even if
    // the selection has changed since.
    confirmRemoval(*this, notes.size(), [weak = QPointer<ViewController>(this), notes] {
        if (!weak)
            return;
        const std::optional<int> lowest = lowestSelectedRow(weak->notesTableView);
        if (weak->editor)
            weak->editor->clear();
        const QList<std::shared_ptr<Note>> kept = weak->storage.removeNotes(notes, true, true);
        QList<std::shared_ptr<Note>> removed;
        for (const std::shared_ptr<Note> &note : notes) {
            // Notes that storage hands back were not removed, so they keep their rows; only the
            // others leave the list.
            if (!kept.contains(note))
                removed.append(note);
        }
        // The rows go in a later turn of the main queue, so the controller and its list are
        // checked again.
        MainQueue::async([weak, removed, lowest] {
            if (!weak || !weak->notesTableView)
                return;
            weak->notesTableView->removeRows(removed, true);
            selectNear(weak->notesTableView, lowest);
        });
    });
}

// Beeps at once when there is nothing to delete, and otherwise after the confirmed removal.
void ViewController::emptyTrash() {
    const QList<std::shared_ptr<Note>> trash = storage.getAllTrash();
    if (trash.isEmpty()) {
        QApplication::beep();
        return;
    }
    confirmRemoval(*this, trash.size(), [weak = QPointer<ViewController>(this), trash] {
        if (!weak)
            return;
        const QList<std::shared_ptr<Note>> kept = weak->storage.removeNotes(trash, true, true);
        QList<std::shared_ptr<Note>> removed;
        for (const std::shared_ptr<Note> &note : trash) {
            if (!kept.contains(note))
                removed.append(note);
        }
        if (weak->notesTableView)
            weak->notesTableView->removeRows(removed, true);
        QApplication::beep();
    });
}

std::optional<QUrl> ViewController::copy(const std::shared_ptr<Project> &project, const QUrl &url) {
    const QUrl destination = appendingPathComponent(project->url, url.fileName());
    // QFile::copy does not overwrite: if the folder already has a file of that name it returns
    // false, and a second try is made under a generated name. The caller gets the URL actually
    // written, or nothing if both tries fail.
    if (QFile::copy(url.toLocalFile(), destination.toLocalFile()))
        return destination;
    const QUrl second = NameHelper::generateCopy(url, project->url, 1);
    if (QFile::copy(url.toLocalFile(), second.toLocalFile()))
        return second;
    // Posted, not waited on: a drop calls this and must return before any dialog runs.
    Alert::post(QMessageBox::Critical, view(), tr("Copy error"),
                tr("\"%1\" could not be copied into \"%2\".").arg(url.fileName(), project->url.fileName()));
    return std::nullopt;
}
