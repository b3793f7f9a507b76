// Locking, unlocking, encrypting and decrypting notes with the master password.
#include "app/EditorViewController.h"

#include "app/Helpers/NoteNotice.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowHosts.h"
#include "app/NoteLockTraces.h"
#include "app/NoteViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Notes = QList<std::shared_ptr<Note>>;

// A note window asking for itself counts as key: its window may not be active yet when it
// asks right after opening.
const EditorViewController *keyController(const EditorViewController *asking) {
    if (qobject_cast<const NoteViewController *>(asking))
        return asking;
    return EditorViewController::contentViewController(QApplication::activeWindow());
}

// The note of a key note window, else the main list's selection; none for any other window.
Notes notesActedOn(const EditorViewController *key, const MainWindowHost &main) {
    // No key controller gives an empty list, which the callers take as nothing to do. A note
    // window that shows no note drops through to the main list's selection below.
    if (!key)
        return {};
    if (qobject_cast<const NoteViewController *>(key)) {
        if (const std::shared_ptr<Note> shown = key->editorNote())
            return {shown};
    }
    return main.listSelectedNotes().value_or(Notes());
}

// Takes a null host so that deferred callbacks can pass a main window that has gone. Callers write
// ::reloadRow, which starts the name lookup at file scope instead of in the class.
void reloadRow(MainWindowHost *main, const std::shared_ptr<Note> &note) {
    if (main)
        main->reloadRow(note);
}

QLineEdit *passwordField(QWidget *parent, const QString &name, QSize size) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setFixedSize(size);
    return field;
}

QLabel *promptLabel(QWidget *parent, const QString &text) {
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The two labelled fields of a new password: labels right-aligned from 8 points in, each
// field 200 wide against the right edge and centred on its label, the rows 8 apart.
QWidget *encryptionAccessory(QWidget *parent, QLineEdit *&password, QLineEdit *&verify) {
    // With these numbers a label is 400 - 200 - 16 = 184 wide, so it ends at 192 and leaves 8
    // points before the field at 200. A label 16 high puts the rows at y = 8 and y = 32, and the
    // fields at y = 3 and y = 27. Being 24 high, the fields then just touch without overlapping;
    // changing margin or fieldHeight alone upsets that.
    constexpr int width = 400, height = 60, margin = 8, fieldWidth = 200, fieldHeight = 24;
    auto *accessory = new QWidget(parent);
    accessory->setFixedSize(width, height);
    QLabel *first = promptLabel(accessory, QCoreApplication::translate("EditorViewController", "Password:"));
    QLabel *second = promptLabel(accessory, QCoreApplication::translate("EditorViewController", "Verify Password:"));
    // Both fields go back through the reference parameters, while the accessory owns them as their
    // parent. The caller's pointers are good only as long as the sheet around them exists.
    password = passwordField(accessory, QStringLiteral("password"), {fieldWidth, fieldHeight});
    verify = passwordField(accessory, QStringLiteral("verifyPassword"), {fieldWidth, fieldHeight});
    const int labelHeight = first->sizeHint().height();
    const int labelWidth = width - fieldWidth - 2 * margin;
    first->setGeometry(margin, margin, labelWidth, labelHeight);
    second->setGeometry(margin, margin + labelHeight + margin, labelWidth, labelHeight);
    password->move(width - fieldWidth, first->geometry().center().y() - fieldHeight / 2);
    verify->move(width - fieldWidth, second->geometry().center().y() - fieldHeight / 2);
    return accessory;
}

// The focus in the asking controller's window decides who a lock command goes to: the sidebar
// runs its folder command; the note list, a key note window and, when it counts, an editor
// send the notes' command to the main controller.
void dispatchByFocus(QWidget *content, bool noteWindowKey, bool editorCounts,
                     const std::function<void(SidebarOutlineView &)> &folders,
                     const std::function<void(EditorViewController &)> &notes) {
    EditorViewController *main = mainWindowHost<EditorViewController>();
    if (!main || !content)
        return;
    // Asks the window, not the application, for its focus widget: a window remembers its own focus
    // child even while it is not the active one.
    QWidget *focused = content->window()->focusWidget();
    // The sidebar is tested first, so it wins even when the asking controller belongs to a note
    // window.
    if (auto *sidebar = qobject_cast<SidebarOutlineView *>(focused)) {
        folders(*sidebar);
        return;
    }
    if (qobject_cast<NotesTableView *>(focused) || (editorCounts && qobject_cast<EditTextView *>(focused)) || noteWindowKey)
        notes(*main);
}

// Opens without blocking: the caller goes on at once, and the box deletes itself when closed. It
// is modal to the window it covers, so the prompt below cannot be used until it is dismissed.
void showPasswordProblem(QWidget *over, const QString &problem) {
    auto *alert = new QMessageBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), problem,
                                  QMessageBox::NoButton, over);
    alert->setObjectName(QStringLiteral("passwordProblem"));
    alert->setInformativeText(QCoreApplication::translate("EditorViewController", "Please try again"));
    alert->addButton(QCoreApplication::translate("EditorViewController", "OK"), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

} // namespace

void EditorViewController::qrToggleLockItem(QAction *sender) {
    // Here the editor counts: with the cursor in the main window's text, the command still locks
    // or unlocks the selected notes.
    dispatchByFocus(view(), isOpenedInNewWindow(), true,
                    [sender](SidebarOutlineView &sidebar) { sidebar.toggleFolderLock(sender); },
                    [sender](EditorViewController &main) { main.toggleNotesLock(sender); });
}

void EditorViewController::qrDecryptItem(QAction *sender) {
    // Here the editor does not count: with the cursor in the main window's text nothing happens,
    // and the sidebar, the note list or a note window has to be in use.
    dispatchByFocus(view(), isOpenedInNewWindow(), false,
                    [sender](SidebarOutlineView &sidebar) { sidebar.removeFolderEncryption(sender); },
                    [sender](EditorViewController &main) { main.removeNoteEncryption(sender); });
}

// The first note alone picks the direction for the whole selection. If it is open, the open notes
// are locked; if it is not in an encrypted pack, a new password is asked for and the plain notes
// are encrypted; otherwise the password is asked for and the locked notes are opened. Notes that
// do not fit the chosen direction are skipped.
void EditorViewController::toggleNotesLock(QObject *) {
    const HostPointer<MainWindowHost> main = mainViewController();
    const EditorViewController *key = keyController(this);
    if (!main || !key)
        return;
    const Notes notes = notesActedOn(key, *main);
    if (notes.isEmpty())
        return;
    const std::shared_ptr<Note> &first = notes.first();
    // The password callbacks run long after this method has returned, when the controller or the
    // main window may be gone. They therefore hold guarded pointers and test each one before use,
    // but keep the notes alive through their shared pointers.
    const QPointer<EditorViewController> self(this);
    const HostPointer<MainWindowHost> mainPtr = main;

    if (first->isUnlocked()) {
        QList<std::pair<std::shared_ptr<Note>, QString>> refused;
        // The list returned also holds notes that were not open in the first place, such as ones
        // locked earlier. Asking isUnlocked again leaves just those that refused to lock, each
        // with its last save error or a general text.
        for (const auto &note : lockUnlocked(notes)) {
            if (note->isUnlocked())
                refused.append({note, note->lastSaveError().value_or(tr("The pack could not be written."))});
        }
        NoteNotice::showLockFailures(view() ? view()->window() : nullptr, refused);
        return;
    }
    if (first->container() != NoteContainer::encryptedTextPack) {
        getMasterPassword(true, [self, mainPtr, notes](const QString &password) {
            // Built before the first note is encrypted and copied into the deferred step, which
            // sweeps it once the loop is done.
            const NoteLockTraces traces(notes);
            Notes encrypted;
            QList<std::pair<std::shared_ptr<Note>, QString>> failed;
            for (const auto &note : notes) {
                // A mixed selection may hold notes that are already encrypted; encrypting them
                // again would wrap them a second time or change their password, so they are left
                // alone.
                if (note->isEncrypted())
                    continue;
                QString failure;
                // One failure does not stop the rest: the note is put aside with its message and
                // the loop goes on, so a selection of three can end with two encrypted and one
                // reported.
                if (!note->encrypt(password, &failure)) {
                    failed.append({note, failure});
                    continue;
                }
                // The note does not keep the password it was just encrypted with.
                note->setPassword(std::nullopt);
                encrypted.append(note);
            }
            // Hung on qApp rather than on this controller, so the sweep runs even if the
            // controller is destroyed before the event loop gets to it.
            QTimer::singleShot(0, qApp, [self, mainPtr, traces, encrypted] {
                traces.sweep();
                for (const auto &note : encrypted) {
                    if (self)
                        self->reloadAllOpenedWindows(note);
                    if (mainPtr) {
                        mainPtr->focusTable();
                        ::reloadRow(mainPtr, note);
                    }
                }
            });
            if (!failed.isEmpty() && self)
                NoteNotice::showLockFailures(self->view() ? self->view()->window() : nullptr, failed);
        });
        return;
    }
    getMasterPassword(false, [self, mainPtr, notes](const QString &password) {
        // The unlock prompt hands over whatever was typed, an empty field included, so the check
        // belongs here.
        if (password.isEmpty())
            return;
        for (const auto &note : notes) {
            // One password is tried on every locked note of the selection. A note it does not open
            // is passed over and the next one is tried.
            if (!note->isEncryptedAndLocked() || !note->unLock(password))
                continue;
            // Scanned only after the unlock has succeeded; the tags found are added to the sidebar
            // in the deferred step.
            const QStringList added = note->scanContentTags().first;
            QTimer::singleShot(0, qApp, [self, mainPtr, note, added] {
                if (self)
                    self->reloadAllOpenedWindows(note);
                if (mainPtr) {
                    mainPtr->addSidebarTags(added);
                    ::reloadRow(mainPtr, note);
                }
            });
        }
    });
}

void EditorViewController::removeNoteEncryption(QObject *) {
    const HostPointer<MainWindowHost> main = mainViewController();
    if (!main)
        return;
    const Notes notes = notesActedOn(keyController(this), *main);
    if (notes.isEmpty())
        return;
    // Open notes are decrypted first without asking for anything. The prompt appears only if some
    // notes are left over, and then covers just those.
    const Notes remaining = decryptUnlocked(notes);
    if (remaining.isEmpty())
        return;
    const QPointer<EditorViewController> self(this);
    const HostPointer<MainWindowHost> mainPtr = main;
    getMasterPassword(false, [self, mainPtr, remaining](const QString &password) {
        for (const auto &note : remaining) {
            const bool plain = note->container() == NoteContainer::encryptedTextPack && note->unEncrypt(password);
            // The size is that of the leftovers, not of the selection: three selected notes of
            // which two were decrypted while open leave one, and that one takes this branch. With
            // several leftovers only the table rows are reloaded.
            if (plain && remaining.size() == 1) {
                note->setPassword(std::nullopt);
                QTimer::singleShot(0, qApp, [self, note] {
                    if (self)
                        self->reloadAllOpenedWindows(note);
                });
            }
            ::reloadRow(mainPtr, note);
        }
    });
}

// Tries one password on all the given notes. Unlike toggleNotesLock it does not look at the
// selection: the caller names the notes, and their order matters because the first is treated
// differently below.
void EditorViewController::unLock(const QList<std::shared_ptr<Note>> &notes) {
    const QPointer<EditorViewController> self(this);
    getMasterPassword(false, [self, notes](const QString &password) {
        if (password.isEmpty())
            return;
        for (qsizetype at = 0; at < notes.size(); ++at) {
            const std::shared_ptr<Note> &note = notes.at(at);
            if (!note->unLock(password))
                continue;
            const QStringList added = note->scanContentTags().first;
            QTimer::singleShot(0, qApp, [note, added] {
                // The main window is looked up when the step runs, not when it is queued, so a
                // window closed in between is seen as null.
                MainWindowHost *main = mainViewController();
                if (main)
                    main->addSidebarTags(added);
                ::reloadRow(main, note);
            });
            // Only the note at the head of the list keeps the password and has its open windows
            // reloaded. If that note does not unlock, no later one takes its place.
            if (at == 0) {
                note->setPassword(password);
                QTimer::singleShot(0, qApp, [self, note] {
                    if (self)
                        self->reloadAllOpenedWindows(note);
                });
            }
        }
    });
}

void EditorViewController::getMasterPassword(bool forEncrypt, const std::function<void(const QString &)> &completion) {
    // There are no biometrics here, so the stored master password is never handed over
    // unasked: the prompt always shows.
    masterPasswordPrompt(forEncrypt, completion);
}

void EditorViewController::masterPasswordPrompt(bool validation, const std::function<void(const QString &)> &completion) {
    // The prompt is built on the next turn of the event loop, so callers return before it exists.
    // With this controller as context, the step is dropped if the controller is destroyed first.
    QTimer::singleShot(0, this, [this, validation, completion] {
        QWidget *window = view() ? view()->window() : vcEditor ? vcEditor->window() : nullptr;
        // Without a window to attach to there is no prompt, and the completion is never called.
        // Cancelling has the same effect, so callers must not depend on it running.
        if (!window)
            return;
        // A note window in front takes the prompt, even if this controller's own view sits in the
        // main window.
        if (QWidget *key = QApplication::activeWindow(); qobject_cast<NoteViewController *>(contentViewController(key)))
            window = key;

        auto *sheet = new QDialog(window);
        sheet->setObjectName(QStringLiteral("masterPasswordPrompt"));
        sheet->setWindowTitle(QGuiApplication::applicationDisplayName());
        sheet->setWindowModality(Qt::WindowModal);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(sheet);
        auto *message = new QLabel(validation ? tr("Enter an encryption password:") : tr("Master password:"), sheet);
        message->setObjectName(QStringLiteral("message"));
        QFont bold = message->font();
        bold.setBold(true);
        message->setFont(bold);
        layout->addWidget(message);

        QLineEdit *password = nullptr;
        QLineEdit *verify = nullptr;
        if (validation) {
            layout->addWidget(encryptionAccessory(sheet, password, verify));
        } else {
            auto *informative = new QLabel(tr("Please enter password for current note"), sheet);
            informative->setObjectName(QStringLiteral("informativeText"));
            layout->addWidget(informative);
            password = passwordField(sheet, QStringLiteral("password"), {290, 20});
            layout->addWidget(password);
        }
        auto *buttons = new QDialogButtonBox(sheet);
        QPushButton *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
        ok->setDefault(true);
        buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);

        if (validation) {
            // These members hand the pair and the completion to onOkClick. They are valid only
            // while this prompt is up; the finished handler below resets them.
            encPassword = password;
            encVerifyPassword = verify;
            encCompletionHandler = completion;
            // OK only ends the prompt once the pair is good.
            connect(ok, &QPushButton::clicked, this, [this, ok] { onOkClick(ok); });
        } else {
            connect(buttons, &QDialogButtonBox::accepted, sheet, [sheet, password, completion] {
                // Taken before the sheet ends, which empties the field.
                const QString typed = password->text();
                // The unlock path ends the sheet before it calls the completion, whereas onOkClick
                // calls the completion first and accepts the sheet afterwards.
                sheet->accept();
                if (completion)
                    completion(typed);
            });
        }
        alert = sheet;
        // The typed password does not outlive the prompt.
        connect(sheet, &QDialog::finished, this, [this, sheet, password, verify] {
            // The finished signal follows OK and Cancel alike and comes while the fields still
            // exist. The members are compared before being reset, because a later prompt may have
            // put its own there, and an unlock prompt never set the pair.
            password->clear();
            if (verify)
                verify->clear();
            if (encPassword == password) {
                encPassword = nullptr;
                encVerifyPassword = nullptr;
                encCompletionHandler = nullptr;
            }
            if (alert == sheet)
                alert = nullptr;
        });
        sheet->open();
        password->setFocus(Qt::OtherFocusReason);
    });
}

// Runs only for a new password. Either problem returns with the prompt still open, so the user can
// correct the fields: "abc" with "abd" shows the repeat message and keeps both texts.
void EditorViewController::onOkClick(QObject *) {
    QWidget *content = view() ? view() : vcEditor.data();
    if (!encPassword || !encVerifyPassword || !content)
        return;
    QWidget *over = alert ? static_cast<QWidget *>(alert.data()) : content->window();
    // Tested before the comparison, since two empty fields are equal and would pass it.
    if (encPassword->text().isEmpty()) {
        showPasswordProblem(over, tr("Empty password"));
        return;
    }
    if (encPassword->text() != encVerifyPassword->text()) {
        showPasswordProblem(over, tr("Wrong repeated password"));
        return;
    }
    // Local copies, because ending the prompt resets the members and clears the fields. If the
    // completion itself brings the prompt down, the function being run stays alive and the guarded
    // pointer turns null instead of dangling.
    const QString typed = encPassword->text();
    const std::function<void(const QString &)> completion = encCompletionHandler;
    const QPointer<QDialog> prompt = alert;
    if (completion)
        completion(typed);
    if (prompt)
        prompt->accept();
}

// Locks the open, encrypted notes and returns the others. The order counts: traces are taken
// before locking and swept after it, then the editors are reloaded, then the rows.
QList<std::shared_ptr<Note>> EditorViewController::lockUnlocked(const QList<std::shared_ptr<Note>> &notes) {
    MainWindowHost *main = mainViewController();
    const NoteLockTraces traces(notes);
    // Notes are taken out of this copy while the loop walks the original, so the iteration is not
    // disturbed.
    Notes result = notes;
    Notes locked;
    for (const auto &note : notes) {
        // A note that refuses to lock stays open, with its tags, and is answered as not locked.
        if (note->isUnlocked() && note->isEncrypted() && note->lock()) {
            locked.append(note);
            result.removeAll(note);
        }
    }
    traces.sweep();
    // Every editor of a locked note leaves it: text typed there now would be dropped.
    for (const auto &note : std::as_const(locked))
        reloadAllOpenedWindows(note);
    // Every row is refreshed, also those of notes that stayed as they were.
    for (const auto &note : notes)
        ::reloadRow(main, note);
    // The focus goes to the note list only when this controller's view sits in the main window;
    // locking from a note window leaves the focus there.
    if (QWidget *content = view(); content && main && dynamic_cast<MainWindowHost *>(contentViewController(content->window())))
        main->setNoteListFocus();
    return result;
}

// Decrypts what is already open, which needs no password, and returns the rest.
// removeNoteEncryption uses that rest to decide whether to prompt at all.
QList<std::shared_ptr<Note>> EditorViewController::decryptUnlocked(const QList<std::shared_ptr<Note>> &notes) {
    MainWindowHost *main = mainViewController();
    Notes result = notes;
    for (const auto &note : notes) {
        if (note->isUnlocked() && note->unEncryptUnlocked()) {
            result.removeAll(note);
            ::reloadRow(main, note);
        }
    }
    return result;
}
