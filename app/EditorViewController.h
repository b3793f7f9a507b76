#pragma once

#include "app/View/EditorHost.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class Commit;
class EditTextView;
class Note;
class Project;
class QAbstractScrollArea;
class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QWidget;
class MainWindowHost;
class SshSession;
struct MenuContext;
struct SshLogin;
class OperationQueue;

// The controller behind every note editor: the main window's and each note window's. Holds the
// editor's views, its timers and the undo history of the note it shows, and reacts to each
// edit: the note is saved, the search marks go, the undo group closes after a pause.
//
// Split by role: EditorViewController.cpp (fields, set-up, selection lookups, edits, titles,
// focus, refresh and close), EditorViewControllerWindows.cpp (note windows),
// EditorViewControllerPreview.cpp, EditorViewControllerShare.cpp, EditorViewControllerLock.cpp,
// EditorViewControllerPrint.cpp, EditorViewControllerFolders.cpp, EditorViewControllerGit.cpp,
// EditorViewControllerPublishing.cpp, EditorViewControllerNotes.cpp, EditorViewControllerMenus.cpp.
class EditorViewController : public QObject, public EditorHost {
    Q_OBJECT
public:
    enum class ProgressState { none, incomplete, done };

    explicit EditorViewController(QObject *parent = nullptr);
    ~EditorViewController() override;

    // The controller whose content fills this window: the main window's or a note window's;
    // null for any other window.
    static EditorViewController *contentViewController(const QWidget *window);
    // The main window's controller; null while there is none.
    static HostPointer<MainWindowHost> mainViewController();

    // The controller's content; its window is the editor's window.
    virtual QWidget *view() const { return nullptr; }

    // --- The editor widgets' host (EditorViewControllerEditorHost.cpp); updateTitle(),
    // lockUnlocked(), refillEditArea(), the preview's calls and unLock() below serve it too.
    // The list's, the sidebar's and the search field's calls go to the main window's. ---
    std::shared_ptr<Note> editorNote() const override;
    bool isTitleLabel(const QLineEdit *field) const override;
    void reloadRow(const std::shared_ptr<Note> &note) override;
    void reSort(const std::shared_ptr<Note> &note) override;
    void editorPanesResized() override;
    bool isNoteWindow() const override;
    EditTextView *editorView() const override;
    QLineEdit *titleField() const override;
    QLabel *nonSelectedLabel() const override;
    QAbstractScrollArea *editorScrollView() const override;
    void focusEditor() override;
    void setAlert(QDialog *sheet) override;
    void stopBreakUndoTimer() override;
    std::shared_ptr<Note> listSelectedNote() const override;
    const QLineEdit *searchField() const override;
    void textViewDidChangeSelection(EditTextView *textView) override;
    void countNote(const std::shared_ptr<Note> &note) override;
    std::optional<QStringList> sidebarTags() const override;
    SidebarOutlineView *sidebarView() const override;
    QList<std::shared_ptr<Note>> *tagScanQueue() const override;
    QString appTitle() const override;
    bool settingsWereReset() const override;
    void openInApp(const QList<QUrl> &urls, const QString &firstAsWritten) override;

    // --- Fields ---
    ProgressState noteLoading = ProgressState::none;
    // The sheet a command or a password prompt is showing; setAlert() above sets it.
    QDialog *currentAlert() const;
    // The master-password prompt's first field while it is open.
    QLineEdit *passwordPromptField() const;
    // The views of an editor that has no window of this controller's own (tests, benchmarks);
    // editorView() and editorScrollView() above answer them.
    void setEditorView(EditTextView *editor);
    void setEditorScrollView(QAbstractScrollArea *scrollView);
    // Renders a shown page again after resizing has paused.
    QTimer previewResizeTimer;
    // Refreshes the list rows of edited notes; the main window's controller restarts it.
    QTimer rowUpdaterTimer;
    // Ends the typing undo group after 30 s without edits, then every 30 s.
    QTimer breakUndoTimer;
    // The scheduled git backups.
    QTimer snapshotsTimer;
    // The minute of the hour of the last queued snapshot.
    std::optional<int> lastSnapshot;
    QTimer pullTimer;
    std::function<void(const QString &)> encCompletionHandler;

    // The undo history the window offers while the editor is focused and editable: the shown
    // note's own, or this controller's until a note is shown.
    QUndoStack *editorUndoManager() const;
    void setEditorUndoManager(QUndoStack *stack) override;

    // --- Set-up ---
    // The edit callback and the text-checking settings for the editor; once the views are set.
    virtual void initView();

    // --- What commands act on: the key window's note(s) ---
    // A note window's note; the main list's selection; none for any other window.
    std::optional<QList<std::shared_ptr<Note>>> getSelectedNotes() const;
    std::shared_ptr<Note> getSelectedNote() const;
    // The focus lies in the editor's page.
    bool isPreviewFocused() const;
    // A find command from a menu item, whose data is the text-finder action; it goes to the
    // key window's editor.
    void textFinder(QAction *sender);
    // Hides the editor's find bar.
    void cancelTextSearch();

    // --- Edits ---
    // After each edit the user made in the editor.
    void textDidChange();
    // Text typed after this is undone separately from the text before it.
    void breakUndo();
    // The bar over the editor: why the shown note's text is not in its file (a failed save, a
    // read-only file); hidden when it is, and for no note or a locked one.
    void updateNoteNotice() override;
    // The same for every open editor that shows the note.
    static void updateNoteNotices(const std::shared_ptr<Note> &note);

    // --- Reloading, titles and focus ---
    // Fills the editor again from its note; `force` renders a shown page again.
    void refillEditArea(bool force) override;
    // The note's folder path (and its name, unless that is a UUID) in the title field and the
    // window title.
    void updateTitle(const std::shared_ptr<Note> &note) override;
    // The application's display name in both.
    void dropTitle() override;
    // The editor takes the focus unless it shows a page or an encrypted note.
    void focusEditArea();
    // Scrolls the editor to the note's saved place and ends the load's scroll lock.
    void restoreScrollPosition() override;

    // --- Every open editor of a note ---
    // Fills each editor that shows the note again, with the matching lock icon, and focuses it.
    void reloadAllOpenedWindows(const std::shared_ptr<Note> &note);
    // Closes every note window that shows the note; never the main window.
    void closeAllOpenedWindows(const std::shared_ptr<Note> &note);

    // --- Note windows ---
    // Opens the note in a window of its own; a saved frame is taken 0.1 s after opening.
    void openInNewWindow(const std::shared_ptr<Note> &note, const std::optional<QRect> &frame, bool preview);

    // --- Preview ---
    // After the editor's pane resized: a shown page renders again once resizing pauses.
    virtual void viewDidResize();
    // Between the text and the page, keeping the reader at the same source line both ways.
    void togglePreview(QObject *sender) override;
    // Back to the text: at once where it was, then at the page's top line once the page
    // answers, unless the user moved on meanwhile.
    void disablePreview() override;
    // Flips the "mathJaxPreview" setting (and the item's check mark) and renders again.
    void toggleMathJax(QAction *sender);
    // The page's line for the editor's top line; none without a note, its text or a layout.
    // Also stores the top character in the note.
    std::optional<int> previewSourceLine();
    // Puts the start of the page's `line` at the editor's top.
    void restoreEditorSourceLine(int line);
    // Keeps the note's scroll position current while the user scrolls the text.
    void scrollViewDidScroll();

    // --- Printing ---
    // The "Print" command: with any note selected, prints the note this editor shows.
    void printNotes(QObject *sender);
    // This editor's note as a page built for paper; nothing without a note.
    void printMarkdownPreview();

    // --- New and deleted notes (EditorViewControllerNotes.cpp) ---
    // Makes, saves, registers and shows a note: the named folder unless it is encrypted, else the
    // first folder the sidebar shows, else the default one; the header, content and selected tags
    // as the settings ask. None without a main controller or a folder, or when it is locked.
    // With `openInNewWindow` the caller opens the note; the main list is left alone.
    std::shared_ptr<Note> createNote(const QString &name = QString(), const QString &content = QString(),
                                     const std::optional<QString> &folderName = std::nullopt,
                                     bool openInNewWindow = false);
    // Moves the notes to the trash with an undoable "Delete" on the main list's undo stack and
    // selects the row at the lowest of `rows` (the last row past the end). In the trash, or with
    // `forceRemove`, deletes exactly these notes for good. `registerUndo` is off for a redo.
    // Answers each moved file's new place with its old one.
    QHash<QUrl, QUrl> removeNotes(const QList<std::shared_ptr<Note>> &notes, bool forceRemove = false,
                                  const std::optional<QList<int>> &rows = std::nullopt, bool registerUndo = true);
    // Withdraws the note's tags from the sidebar and empties its tag list.
    void removeTags(const std::shared_ptr<Note> &note);

    // --- Note commands (EditorViewControllerCommands.cpp) ---
    // An empty note in the selected or default folder, opened in a window of its own.
    void createInNewWindow();
    // The same note, but the application comes forward first; the main window is minimised
    // when it still is not active.
    void quickNote();
    // The selected notes' files, shown in the file manager.
    void finderMenu();
    // "quirnel://find?id=" and the first note's title, every character but letters and digits
    // percent-encoded, on the clipboard.
    void copyURL();
    void copyTitle();
    // A copy of each selected note beside it: "Idea Copy.md", "Idea Copy 2.md"...
    void duplicate();
    // To a TextBundle, or back to a flat file when the first note is one; packs stay as they are.
    void toggleContainer();
    // Both editor fonts at the default size, or one point larger or smaller (never below 1).
    void actualSize();
    void zoomIn();
    void zoomOut();
    // Files chosen in a panel are copied into the sidebar's folder, else the default one.
    void importNote();
    // Each file into the folder; one that fails does not stop the others.
    void importFiles(const QList<QUrl> &urls);
    // The note selected in the main list, in a window of its own.
    void openWindow();
    // Lists the notes that link to the key editor's note.
    void showBackLinks();

    // --- Sheets (EditorViewControllerSheets.cpp) ---
    // Asks for a date and makes it the creation date of every selected note.
    void changeCreationDate();
    // "fileMenu.attach" adds an outside folder; otherwise asks for a name and makes a folder in
    // the sidebar's folder, else the default one.
    void createFolder(QObject *sender);

    // --- Context items (EditorViewControllerContextItems.cpp) ---
    // The sidebar's folder or the selected notes, as the focus decides.
    void qrRevealItem(QAction *sender);
    void qrRenameItem(QAction *sender);

    // --- History and Move pop-ups (EditorViewControllerPopups.cpp) ---
    // The first note's revisions as a pop-up menu beside the list's row or the note window.
    void historyMenu();
    // The Note menu's "Move" submenu in the same place.
    void moveMenu();
    // Where those pop-ups open, in global coordinates; none when the main window has no row selected.
    std::optional<QPoint> popupLocation() const;

    // --- Folder commands ---
    // The settings sheet of the folder selected in the main window's sidebar, over that window;
    // nothing opens without a selected folder.
    void openProjectViewSettings();

    // --- Locking and the master password (EditorViewControllerLock.cpp) ---
    // The lock command of the menus: the sidebar's folder command while the sidebar has the
    // focus, else the notes' one for the list, an editor or a key note window.
    void qrToggleLockItem(QAction *sender);
    // The same for removing the encryption; a focused editor of the main window does not count.
    void qrDecryptItem(QAction *sender);
    // The first note acted on decides: unlocked ones lock, a plain one starts the encryption of
    // the plain ones, a locked pack starts the unlocking of the locked ones.
    void toggleNotesLock(QObject *sender);
    // The encrypted notes acted on become plain: unlocked ones at once, locked ones after the
    // password.
    void removeNoteEncryption(QObject *sender);
    // Asks for the master password and unlocks the notes that open with it.
    void unLock(const QList<std::shared_ptr<Note>> &notes) override;
    // Asks for the master password and hands it to `completion` on the main thread; with
    // `forEncrypt` it is typed twice and must match and not be empty. Cancelling calls nothing.
    virtual void getMasterPassword(bool forEncrypt, const std::function<void(const QString &)> &completion);
    // The prompt, on a later turn of the event loop, over this editor's window or a key note
    // window; nothing without a window.
    void masterPasswordPrompt(bool validation, const std::function<void(const QString &)> &completion);
    // The encryption prompt's OK: the pair must be non-empty and equal before the prompt ends.
    void onOkClick(QObject *sender);
    // Locks the unlocked encrypted notes, withdraws their tags and shows the locked view in
    // their editors; answers the notes it did not lock.
    QList<std::shared_ptr<Note>> lockUnlocked(const QList<std::shared_ptr<Note>> &notes) override;
    // Unlocked notes become plain; answers the others.
    QList<std::shared_ptr<Note>> decryptUnlocked(const QList<std::shared_ptr<Note>> &notes);

    // --- Menu validation (EditorViewControllerMenus.cpp) ---
    // Whether the item is enabled; also sets its check state, title, icon and shortcut
    // modifiers. Depends on the item, the windows and the settings, never on the receiver.
    static bool validateMenuItem(QAction *item);
    // The same within a context already taken, for validating many items at once.
    static bool validateMenuItem(QAction *item, const MenuContext &context);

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
    // Their timers and bookkeeping are the fields snapshotsTimer, pullTimer and lastSnapshot.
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

signals:
    // The undo history to offer changed: another note was shown.
    void editorUndoManagerChanged();

protected:
    // The sheet a command or a password prompt is showing.
    QPointer<QDialog> alert;
    // Views, set by the subclass before initView().
    QPointer<EditTextView> vcEditor;
    // The note's title above the editor.
    QPointer<QLineEdit> vcTitleLabel;
    // Laid over the editor while it shows no note ("None Selected") or a locked one ("Locked").
    QPointer<QLabel> vcNonSelectedLabel;
    // What holds the editor's text; the page of a previewed note is laid over it.
    QPointer<QAbstractScrollArea> vcEditorScrollView;
    // The master-password prompt.
    QPointer<QLineEdit> encPassword;
    QPointer<QLineEdit> encVerifyPassword;

private:
    void updateLastEditedStatus();
    bool isOpenedInNewWindow() const;
    void reloadPreview();
    void initScrollObserver();

    QUndoStack m_ownUndoManager;
    QPointer<QUndoStack> m_editorUndoManager;
};
