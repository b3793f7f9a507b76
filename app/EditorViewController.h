#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <optional>

class Commit;
class EditTextView;
class Note;
class QAction;
class Project;
class QWidget;

// The controller behind every note editor: the main window's and each note window's. Holds the
// editor's views and its undo stack; the editing commands build on it.
class SshSession;
struct SshLogin;
class OperationQueue;

class EditorViewController : public QObject {
    Q_OBJECT
public:
    explicit EditorViewController(QObject *parent = nullptr);
    ~EditorViewController() override;

    // Set by the subclass before initView().
    QPointer<EditTextView> vcEditor;
    QPointer<QWidget> vcNonSelectedLabel;

    // This editor's edits, kept across the notes it shows; the window hands it out while the
    // editor is focused and editable.
    QUndoStack editorUndoManager;

    // Set-up once the view references are set.
    virtual void initView();
    // The editor takes the focus only when it shows a note as text that is not a locked pack.
    void focusEditArea();
    // Shows the editor's note again; `force` goes on to the editor's fill. Nothing without a note.
    void refillEditArea(bool force);
    // After the editor's split view resized its panes.
    virtual void viewDidResize();

    // What commands act on: the main list's selection; none without a main window.
    std::optional<QList<std::shared_ptr<Note>>> getSelectedNotes() const;
    // Asks for the master password and unlocks the notes. Stand-in until locking lands:
    // asks nothing, unlocks nothing.
    virtual void unLock(const QList<std::shared_ptr<Note>> &notes);

    // --- Printing ---
    // The "Print" command: with any note selected, prints the note this editor shows.
    void printNotes(QObject *sender);
    // This editor's note as a page built for paper; nothing without a note.
    void printMarkdownPreview();

    // --- Master password ---
    // Asks for the master password on a sheet over this editor's window and hands it to
    // `completion` on the main thread; with `forEncrypt` it is typed twice and must match and
    // not be empty. Cancelling calls nothing.
    virtual void getMasterPassword(bool forEncrypt, const std::function<void(const QString &)> &completion);

    // --- Note windows ---
    // Closes every note window that shows the note; never the main window.
    void closeAllOpenedWindows(const std::shared_ptr<Note> &note);

    // --- New notes ---
    // An empty name takes a new untitled name; without a folder name the note goes into the
    // folder selected in the main window's sidebar, else the default folder; selected in the
    // main list once it is rebuilt (no note window yet). None when no folder takes it.
    std::shared_ptr<Note> createNote(const QString &name, const QString &content,
                                     const std::optional<QString> &folderName, bool openInNewWindow);

    // --- Folder commands ---
    // The settings sheet of the folder selected in the main window's sidebar, over that window;
    // nothing opens without a selected folder.
    void openProjectViewSettings();

    // --- Sharing and publishing ---
    // The share menu for the editor's note, under `sender`; nothing without a note.
    void shareSheet(QWidget *sender);
    // "Web", "Copy Plain Text" and "Copy HTML" in front of the proposed services, owned by
    // `owner`; only the proposed ones when the app's images are missing.
    QList<QAction *> sharingServicePicker(QObject *owner, const QList<QAction *> &proposed = {});
    // The note's Markdown, tasks and attachments written out, as plain text.
    void saveTextAtClipboard();
    // The HTML of that Markdown, as plain text; the clipboard stays as it was when none comes.
    void saveHtmlAtClipboard();
    // Publish the editor's note as a web page, or remove that page, by the chosen route.
    void uploadWebNote();
    void removeWebNote();
    std::shared_ptr<Note> getCurrentNote() const;
    // A critical alert over this editor's window, "Web publishing error" with the message.
    void showAlert(const QString &message);
    // The own server's session, connected and logged in; nothing after a failure, which the
    // editor shows with uploadError. Runs on the SSH queue with the login read on the main
    // thread, so the editor is only reached through the main thread.
    static std::unique_ptr<SshSession> getSSHResource(const SshLogin &login, const QPointer<EditorViewController> &editor);
    // A critical alert over this editor's window: the text, "Upload error" below it.
    void uploadError(const QString &text);
    // Own-server jobs run one at a time: two for one note would interleave "rm" and uploads.
    static OperationQueue &sshQueue();
    void uploadToOwnServer();
    void removeFromOwnServer();

    // --- Scheduled git backups and revisions (EditorViewControllerGit.cpp) ---
    QTimer snapshotsTimer;
    QTimer pullTimer;
    // The minute of the hour of the last queued snapshot.
    std::optional<int> lastSnapshot;
    // Both (re)start their timer unless backups are manual; repeated calls leave one running.
    void scheduleSnapshots();
    void schedulePull();
    void stopPull();
    // The timers' actions: they only decide and queue git work.
    void makeFullSnapshot();
    void pull();
    // The versioned folder of the selected note, else of the selected folder, else the default one.
    std::shared_ptr<Project> getGitProject() const;
    void saveRevision();
    // Restores the note of this editor from the commit; the first restore of a series saves a
    // revision of its current state first.
    void checkoutRevision(const std::shared_ptr<const Commit> &commit);
};
