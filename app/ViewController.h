#pragma once

#include "app/EditorViewController.h"
#include "app/Helpers/SerialRerun.h"
#include "app/Helpers/WindowStateFile.h"
#include "app/MainMenuHost.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowRequests.h"
#include "app/MainWindowWidgets.h"
#include "app/Preferences/SettingsHost.h"
#include "app/View/NoteListHost.h"
#include "app/View/SearchHost.h"
#include "app/View/SidebarHost.h"
#include "core/Business/FileEventViews.h"
#include "core/Business/SidebarItemType.h"
#include "core/OperationQueue.h"
#include "core/TextRange.h"
#include "platform/DesktopPortalSettings.h"
#include "platform/SleepLockEvents.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ClickableTextField;
class Commit;
class EditTextView;
class EditorSplitView;
class FileSystemEventManager;
class NavigationHistory;
class NotesTableView;
class Operation;
class QAction;
class QIcon;
class QMenu;
class ProjectSettingsViewController;
class QLabel;
class QModelIndex;
class QNetworkAccessManager;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class QWidget;
struct MenuContext;
class SearchQuery;
class SearchTextField;
class SharedInboxListener;
class SidebarItem;
class SidebarOutlineView;
struct SidebarCollectedTags;
class SidebarSplitView;
class Storage;
class TitleBarView;
class TitleTextField;
struct KeyStroke;

// The controller of the main window: its sidebar, note list with search field and editor. It
// loads the library at start-up, keeps the list in step with the filter and is the file
// watcher's view of the window.
//
// Background work (the start-up stages, list rebuilds, shared-inbox imports) runs on the
// controller's own queues, which it cancels and waits for before it goes.
//
// The rest of the app reaches it through the hosts it implements, each beside its users, with
// mainWindowHost<Host>() (MainWindowHosts.h), so that a change here rebuilds only its role files.
class ViewController : public EditorViewController,
                       public FileEventViews,
                       public SidebarHost,
                       public NoteListHost,
                       public SearchHost,
                       public MainWindowHost,
                       public MainMenuHost,
                       public MainWindowRequests,
                       public SettingsHost,
                       public MainWindowWidgets,
                       public std::enable_shared_from_this<ViewController> {
    Q_OBJECT
public:
    // Up to this many notes a rebuild asked for on the main thread happens within the call.
    static constexpr int synchronousRebuildLimit = 2000;
    // How many notes stage 3 styles ahead: a styled copy costs about ten times its text, so a
    // large library keeps copies only of the notes a person is likely to open next, and the
    // others are styled when first shown.
    static constexpr int styledAhead = 200;

    // Builds the view, not yet loaded; the main window controller shows it.
    ViewController();
    ~ViewController() override;

    // The main window's controller; null before the main window exists.
    static ViewController *shared();

    // The content view; the window takes it over.
    QWidget *view() const override { return m_view; }

    // --- Fields ---
    std::unique_ptr<FileSystemEventManager> fsManager;
    bool isPreLoaded = false;
    // From the end of the first list on, opened addresses run at once instead of waiting.
    bool isFirstListShown = false;
    Storage &storage;
    bool isEditorStateLocked = false;
    bool restoreEditorFocusAfterWake = false;

    // Notes edited since their last tag scan, each once, in the order first edited.
    QList<std::shared_ptr<Note>> tagsScannerQueue;

    // --- The window's widgets, for tests (ViewControllerWidgets.cpp; MainWindowWidgets) ---
    SidebarSplitView *sidebarSplit() const override;
    EditorSplitView *editorSplit() const override;
    SearchTextField *searchTextField() const override;
    ClickableTextField *lockedFolderLabel() const override;
    QToolButton *shareMenuButton() const override;
    TitleBarView *titleBar() const override;
    TitleTextField *titleTextField() const override;
    QLabel *counterLabel() const override;
    QLabel *notesCounterLabel() const override;
    QWidget *editorCounterBar() const override;
    QWidget *notesCounterBar() const override;
    QToolButton *lockButton() const override;
    QToolButton *subfolderButton() const override;
    QMenu *fileMenu() const override;
    ProjectSettingsViewController *projectSettingsSheet() const override;
    void setSidebarView(SidebarOutlineView *sidebar) override;
    // The folder settings sheet opened last.
    std::unique_ptr<ProjectSettingsViewController> projectSettingsViewController;

    // --- Start-up ---
    // Once: set-up, the file watcher, then the library comes in from its caches off the main
    // thread, the first list, and the background stages.
    void viewDidLoad();
    // On every appearance: the first start's size, a saved origin once, full screen.
    void viewDidAppear();
    // With tags collected beforehand off the main thread, the tag rows are built from them.
    void configureSidebar(const SidebarCollectedTags *collected = nullptr);
    void restoreSidebar(const SidebarCollectedTags *collected = nullptr);
    static bool isVisibleNoteList();
    static bool isVisibleSidebar();
    // Work that arrived before the window existed, and the windows of the last run.
    void importAndCreate();
    // With the first list, before it is painted: the main editor's note of the last run. Then
    // the note windows of the last run.
    void restoreMainWindowNote();
    void restoreOpenedWindows();
    // Once every folder has been read: the windows whose notes were not in yet.
    void restoreWindowsOfReadFolders();
    // Copies the file into the folder, under a copy's name when its own is taken, and answers
    // the copy's URL; none, after an alert, when neither copy could be written.
    std::optional<QUrl> copy(const std::shared_ptr<Project> &project, const QUrl &url) override;
    // The key files picked in earlier runs; `data` is a JSON object from path to path.
    void loadBookmarks(const std::optional<QByteArray> &data);

    // --- Window-wide keys ---
    // Every key press of the application comes here first: true passes it on, false consumes it.
    bool keyDown(const KeyStroke &event);

    // --- Note list ---
    void buildSearchQuery();
    // Any thread. Within the call on the main thread for at most synchronousRebuildLimit notes,
    // otherwise on the search queue, where a newer rebuild supersedes the older ones. The
    // completion runs on the main thread once a list is applied: its own, or when it was
    // superseded, the newer one's.
    void updateTable(const std::function<void()> &completion = {}) override;
    void preLoadNoteTitles(const std::shared_ptr<Project> &project);
    void updateNotesCounter() override;
    // The list takes the focus with its selected row alone, or its first row, selected and shown.
    void focusTable() override;
    // Empties the search field and the editor and lists the sidebar's selection unfiltered;
    // with `shouldBecomeFirstResponder` the search field takes the focus and the tag rows are
    // built again once the list is on screen, before `completion`.
    void cleanSearchAndEditArea(bool shouldBecomeFirstResponder, const std::function<void()> &completion);

    // --- The list follows edits; sort menu; counters ---
    // The notes that reSort() queued: their rows are refreshed, and moved to their sorted
    // places while no search text is entered.
    void updateTableViews();
    void sortAndMove(const std::shared_ptr<Note> &note, const std::shared_ptr<Project> &project = nullptr);
    // The action of the View menu's sort items, named "SB." and the key.
    void sortBy(const QAction *sender) override;
    void loadSortBySetting();
    void textViewDidChangeSelection(EditTextView *textView) override;
    void updateCounterVisibility() override;
    // Any thread. Counts the note's text, or the range of it, off the main thread.
    void updateCounters(const std::shared_ptr<Note> &note, std::optional<TextRange> charRange = std::nullopt) override;
    std::optional<SidebarItemType> getSidebarType() const;
    std::shared_ptr<SidebarItem> getSidebarItem() const;
    QList<std::shared_ptr<Note>> updateViews;

    // --- Publishing service ---
    // Publishes the note, or updates it when it has an identifier. The completion gets the
    // page's public address, on the main thread, only once the service gave an identifier.
    void createAPI(const std::shared_ptr<Note> &note, std::function<void(const QUrl &)> completion = {}) override;
    // Unpublishes a note that has an identifier; the completion runs once it is cleared.
    void deleteAPI(const std::shared_ptr<Note> &note, std::function<void()> completion = {}) override;
    // Per request, in milliseconds.
    int publishingTimeout = 60000;

    // --- Window events ---
    void checkSidebarConstraint();
    void setTableRowHeight() override;
    void viewDidResize() override;
    void splitViewWillResizeSubviews();

    // --- File events (FileEventViews) ---
    bool hasNoteRows() const override;
    void insertRows(const QList<std::shared_ptr<Note>> &notes) override;
    void removeRows(const QList<std::shared_ptr<Note>> &notes, bool animated) override;
    void reloadRow(const std::shared_ptr<Note> &note) override;
    void reloadDate(const std::shared_ptr<Note> &note) override;
    void setSelected(const std::shared_ptr<Note> &note) override;
    void enableLockedProject() override;
    void disableLockedProject() override;
    void reSort(const std::shared_ptr<Note> &note) override;
    void insertRows(const QList<std::shared_ptr<Project>> &projects) override;
    void removeRows(const QList<std::shared_ptr<Project>> &projects, bool animatedNotes) override;
    void insertTags(const QList<std::shared_ptr<Note>> &notes) override;
    void insertTags(const std::shared_ptr<Note> &note) override;
    void removeTags(const QStringList &tags) override;
    std::shared_ptr<Project> getSelectedProject() const override;
    void reloadItem(const std::shared_ptr<Project> &project) override;
    void refillEditors(const std::shared_ptr<Note> &note) override;
    void clearEditor() override;

    // --- The sidebar's host (ViewControllerSidebarHost.cpp); the note list's calls above, and
    // buildSearchQuery(), cleanSearchAndEditArea() and validateFolderMenu(), serve it too ---
    std::optional<QList<std::shared_ptr<Note>>> listedNotes() const override;
    void reloadNoteList() override;
    void selectInNoteList(const std::shared_ptr<Note> &note) override;
    void focusNoteList() override;
    void focusSearch() override;
    void clearSearch() override;
    std::shared_ptr<Note> editorNote() const override;
    void refillEditAreas() override;
    void refillEditAreaOf(const std::shared_ptr<Note> &note) override;
    void closeAllOpenedWindows(const std::shared_ptr<Note> &note) override;
    void createNewNote() override;
    void getMasterPassword(bool forEncrypt, const std::function<void(const QString &)> &completion) override;
    void createFolder(QObject *sender) override;
    void openProjectViewSettings() override;
    void moveNotesTo(const QList<std::shared_ptr<Note>> &notes, const std::shared_ptr<Project> &folder) override;
    std::optional<QUrl> copyIntoFolder(const std::shared_ptr<Project> &folder, const QUrl &url) override;
    void alertOpened(QDialog *sheet) override;
    void alertClosed(QDialog *sheet) override;
    bool isSidebarShown() const override;
    void reloadObservedFolders() override;
    void restartFileWatcher() override;

    // --- The note list's host (ViewControllerNoteListHost.cpp); the file events' calls above,
    // updateNotesCounter(), noteUp(), noteDown() and fillMoveMenu() serve it too ---
    void deselectSidebarAfterEscape() override;
    void deselectAllTags() override;
    void selectInSidebar(const std::shared_ptr<Note> &note) override;
    void toggleFolderLock(QAction *sender) override;
    void showLockedFolderLabel(bool shown) override;
    void showInEditor(const std::shared_ptr<Note> &note) override;
    void hideEditorFindBar() override;
    void focusEditArea() override;
    void focusEditorFromList() override;
    QHash<QUrl, QUrl> removeNotes(const QList<std::shared_ptr<Note>> &notes, bool forceRemove = false,
                                  const std::optional<QList<int>> &rows = std::nullopt,
                                  bool registerUndo = true) override;
    void saveTextAtClipboard() override;
    void validateNoteListMenu(QMenu &menu) override;

    // --- The search field's host (ViewControllerSearchHost.cpp); buildSearchQuery(),
    // updateTable(), focusTable(), focusEditArea(), makeNote() and openRecentPopup() serve it too ---
    bool firstListShown() const override;
    QMetaObject::Connection onFirstListApplied(QObject *receiver, const std::function<void()> &slot) override;
    void refillEditor(bool force) override;
    NotesTableView *noteListView() const override;
    EditTextView *mainEditor() const override;
    SidebarOutlineView *sidebarView() const override;

    // --- The editors' host, for what they ask of the main window (ViewControllerEditorHost.cpp);
    // sidebarView() above and textViewDidChangeSelection() serve it too ---
    std::shared_ptr<Note> listSelectedNote() const override;
    const QLineEdit *searchField() const override;
    std::optional<QStringList> sidebarTags() const override;
    // What the editors' controllers ask beside (MainWindowHost); the calls above and most of
    // the requests below serve them too.
    QList<std::shared_ptr<Note>> &tagsScanQueue() override;
    bool isNoteListShown() const override;

    // --- What the opened addresses, the menus and the note windows' controllers ask of the
    // main window's widgets (ViewControllerRequests.cpp) ---
    void focusSearchField() override;
    void setSearchText(const QString &text) override;
    void suggestInSearch(const std::shared_ptr<Note> &note, const QString &query) override;
    void focusMainEditor() override;
    void saveNavigationHistory(const std::shared_ptr<Note> &note) override;
    void selectRowAndSidebarItem(const std::shared_ptr<Note> &note) override;
    // Where the list's back and forward commands stand; none before the list exists.
    const NavigationHistory *navigationHistory() const override;
    void deleteListedNotes() override;
    void forceDeleteListedNote() override;
    void selectTag(const QString &tag) override;
    // Whether the sidebar has its top-level rows yet.
    bool hasSidebarRows() const override;
    // The folder's top-level sidebar row, or its row further down the tree; invalid without one.
    QModelIndex sidebarRowOf(const std::shared_ptr<Project> &folder) const override;
    void selectSidebarRow(const QModelIndex &row) override;
    QList<std::shared_ptr<SidebarItem>> selectedSidebarItems() const override;
    QList<std::shared_ptr<Project>> selectedSidebarFolders() const override;
    std::optional<QStringList> selectedSidebarTags() const override;
    void deleteSelectedFolders(QAction *sender) override;
    void removeFolderEncryption(QAction *sender) override;
    QList<SidebarItemType> selectedSidebarTypes() const override;
    void addSidebarTags(const QStringList &tags) override;
    // None before the list exists.
    std::optional<QList<std::shared_ptr<Note>>> listSelectedNotes() const override;
    void deselectListedNotes() override;
    // The list takes the focus, its selection as it is.
    void setNoteListFocus() override;
    void setLockButtonIcon(const QIcon &icon) override;
    void revealSidebarFolders(QAction *sender) override;
    void renameSidebarFolder(QAction *sender) override;
    void createSidebarFolder(const std::shared_ptr<Project> &in, const QString &name) override;
    // Adds an outside folder to the sidebar.
    void addSidebarRoot() override;
    void focusSidebar() override;
    // Where the History and Move pop-ups open beside the list's selected row, in global
    // coordinates; none without a selected row.
    std::optional<QPoint> popupBesideSelectedRow() const override;

    // --- New-note commands (ViewControllerNewNotes.cpp) ---
    // A note named after the search field's text, which is emptied; the trash row is let go first.
    void makeNote(SearchTextField *field) override;
    // An empty note; the trash row is let go first.
    void makeMenu();
    // The main window comes forward; a locked selected folder is unlocked first, then gets the note.
    void fileMenuNewNote() override;

    // --- Main window commands (ViewControllerCommands.cpp, ViewControllerMoves.cpp,
    // ViewControllerNotifications.cpp, ViewControllerTitleBar.cpp) ---
    void toggleNoteList() override;
    void toggleSidebar() override;
    // The search field takes the focus (the list comes back first when hidden); pressed again
    // while the field is edited, the recent searches pop up.
    void searchAndCreate() override;
    void openRecentPopup() override;
    void noteUp() override;
    void noteDown() override;
    void sidebarUp() override;
    void sidebarDown() override;
    // Every note of the trash is deleted for good, after the same confirmation as removeForever().
    void emptyTrash() override;
    void sidebarItemVisibility(QAction *sender) override;
    void prevHistory() override;
    void nextHistory() override;
    void switchTitleToEditMode();
    void renameMenu() override;
    void doubleClickOnNotesTable(const QModelIndex &index);
    void external(const QList<std::shared_ptr<Note>> &selectedNotes) override;
    void reloadFonts() override;
    // Encryption is guarded: an encrypted note never goes into an encrypted folder, and a locked
    // folder is unlocked first. `completion` gets whether the notes were moved.
    void moveReq(const QList<std::shared_ptr<Note>> &notes, const std::shared_ptr<Project> &project,
                 const std::function<void(bool)> &completion = {}) override;
    // False when a note could not be moved; it stays where it was.
    bool move(const QList<std::shared_ptr<Note>> &notes, const std::shared_ptr<Project> &project) override;
    void pin(const QList<std::shared_ptr<Note>> &selectedNotes, bool toggle = true) override;
    // The list's selected notes, or exactly the given ones, deleted for good once confirmed.
    void removeForever();
    void removeForever(const QList<std::shared_ptr<Note>> &notes) override;
    void sendNotification() override;
    void makeNoteShortcut();
    void searchShortcut(bool activate);
    void updateSubfolderToggle();
    void toggleSubfolderNotes();
    void configureMainWindowCommands();

    // --- Rules of the File, Share and Library menus (ViewControllerMenuRules.cpp) ---
    // Whether the item is enabled under `context` (read once per validation pass); they also set its title.
    bool processFileMenuItems(QAction *item, const QString &menuId, const MenuContext &context) override;
    bool processShareMenuItems(QAction *item, const QString &menuId, const MenuContext &context) override;
    bool processLibraryMenuItems(QAction *item, const QString &menuId, const MenuContext &context) override;
    // Just before the sidebar's ("folderPopup") context menu opens.
    void validateFolderMenu(QMenu &menu);

    // --- Move and History submenus, git caches (ViewControllerMoveMenu.cpp) ---
    void configureNoteMenu();
    // Rebuilds "Move" for the list's selected note, then refills "History".
    void loadMoveMenu() override;
    // The Trash item and one item per folder the note can go to, each moving the selected notes.
    void fillMoveMenu(QMenu &move, const std::shared_ptr<Note> &note) override;
    // Refills "History" in the background; a refill overtaken by a newer one is dropped.
    void loadHistory();
    // Every folder's commits cache where its repository exists; stops between folders once
    // `operation` is cancelled.
    void cacheGitRepositories(const Operation *operation = nullptr);
    quint64 m_historyGeneration = 0;

    // --- Termination ---
    // Cancels the background stages, rebuilds and imports and waits for them; nothing new
    // starts afterwards.
    void stopBackgroundWork() override;

    // --- Sleep, screen lock, user switch, appearance (ViewControllerSleep.cpp, ViewControllerLockAll.cpp) ---
    // The editor gets its focus, selection and scroll position back on the next turn.
    void onWakeNote();
    void onSleepNote();
    void onScreenLocked();
    void onUserSwitch();
    // The end of a sleep: without a screen lock nothing else would give the editor back.
    void onWake();
    void onAccentColorChanged();
    // The selection and focus of the first of several sleeps and locks are kept.
    void saveEditorStateBeforeSleep();
    // One sidebar reload 1.2 s after the last of several calls.
    void reloadSideBar();
    QTimer sidebarTimer;
    // Locks every unlocked encrypted folder and note; editors showing one show it locked.
    void lockAll() override;
    // The handlers follow `events`, which the controller keeps (tests pass their own buses).
    void observeSystemEvents(std::unique_ptr<SleepLockEvents> events);
    std::unique_ptr<SleepLockEvents> sleepLockEvents;
    std::unique_ptr<DesktopPortalSettings> portalSettings;

signals:
    // The first list is on screen; the background stages start next.
    void firstListApplied();
    // Stages 0 to 4 have run.
    void backgroundStagesFinished();

private:
    // --- Views ---
    QPointer<SidebarSplitView> sidebarSplitView;
    QPointer<SidebarOutlineView> sidebarOutlineView;
    QPointer<EditorSplitView> splitView;
    QPointer<QWidget> notesListCustomView;
    QPointer<SearchTextField> search;
    QPointer<NotesTableView> notesTableView;
    // Over the list while the selected folder is locked; a click asks for the password.
    QPointer<ClickableTextField> lockedFolder;
    QPointer<EditTextView> editor;
    // Over the editor while it shows no note or a locked one; the editors' host hands it out
    // as nonSelectedLabel().
    QPointer<QLabel> m_nonSelectedLabel;
    // Opens the share menu for the editor's note.
    QPointer<QToolButton> shareButton;
    // The note's title above the editor, editable while a rename runs, on its strip.
    QPointer<TitleBarView> titleBarView;
    QPointer<TitleTextField> titleLabel;
    QPointer<QLabel> counter;
    QPointer<QLabel> notesCounter;
    QPointer<QWidget> editorCounterView;
    QPointer<QWidget> notesCounterView;
    // The title bar's buttons; faded out while the title is edited.
    QPointer<QWidget> titleBarAdditionalView;
    QPointer<QToolButton> previewButton;
    // Locks or unlocks the editor's note; its icon shows which the note is.
    QPointer<QToolButton> lockUnlock;
    // Whether the list shows the notes of subfolders too.
    QPointer<QToolButton> subfolderToggle;
    // The menu holding the "Move" and "History" items: the File menu.
    QPointer<QMenu> noteMenu;

    void buildView();
    void configureLayout();
    void configureEditor();
    void configureShortcuts();
    // The Esc rules from the collapsed selection to the reset; none when none applies.
    std::optional<bool> escapeKeyDown(QWidget *responder);
    void configureDelegates();
    void configureNoteList();
    void restoreSplitViews();
    void saveSplitViews();
    void subscribeToSharedInbox();
    void observeSharedInbox();
    void importSharedClips();

    // The timed stages after the first list; each ends with its log line.
    void preLoadProjectsData(const Operation &operation);
    // Stages 0 and 1, also run again after the file watcher lost events; false when cancelled.
    bool compareWithDisk(const Operation &operation);
    void loadProjectDiffs();
    void loadNotesDiffs(const Operation &operation);
    void loadNotesContent(const Operation &operation);
    void cacheNotesAttributes(const QList<std::shared_ptr<Note>> &notes, const Operation &operation);
    // From a background queue: the listed notes around the selected row (or the top), in list
    // order, as the main thread has them; none when cancelled meanwhile.
    QList<std::shared_ptr<Note>> notesNearSelection(const Operation &operation);

    // Posts a form to the service's address with the method word; `handle` gets whether the
    // service answered with a 2xx status, and the body. Nothing is sent without a usable address.
    void sendToPublishing(const QString &method, const QString &boundary, const QByteArray &body,
                          std::function<void(bool answered, const QByteArray &body)> handle);

    // Selects and shows the note of the main window's entry when it is registered; answers the
    // other entries and, when its note is not registered, the main one. `isKey` is set when the
    // main window was the key window.
    QList<WindowStateFile::Entry> restoreMainWindow(const QList<WindowStateFile::Entry> &entries, bool *isKey);
    // Opens the note windows of the entries whose notes are registered, then brings the key
    // window to the front; answers the others, a main window's entry among them.
    QList<WindowStateFile::Entry> restoreNoteWindows(const QList<WindowStateFile::Entry> &entries, bool mainWindowIsKey);
    // Main thread only: the last run's windows whose notes the first list did not have.
    QList<WindowStateFile::Entry> m_windowsAwaitingNotes;
    // Between the first list and the next turn: the note windows still to open.
    QList<WindowStateFile::Entry> m_windowsToOpen;
    bool m_mainWindowWasKey = false;

    void rebuildTable(std::function<void()> completion, bool queued);
    std::optional<QList<std::shared_ptr<Note>>> filterNotes(const SearchQuery &query, const Operation *operation);
    void applyTable(const QList<std::shared_ptr<Note>> &notes);

    QWidget *m_view = nullptr;
    QVBoxLayout *m_notesLayout = nullptr;
    QTimer m_splitViewsSaving;

    // Main thread only: the latest rebuild and the completions waiting for a list.
    quint64 m_rebuildGeneration = 0;
    QList<std::function<void()>> m_waitingCompletions;

    std::unique_ptr<SharedInboxListener> m_sharedInboxListener;
    // Main thread only.
    bool m_sharedInboxObserved = false;
    std::unique_ptr<QNetworkAccessManager> m_publishing;
    std::atomic<bool> m_terminating{false};

    // Main thread only: the latest count asked for; an older one never reaches the label.
    quint64 m_counterRequest = 0;
    void buildCounters(QWidget *editorArea);
    void countNow(const std::shared_ptr<Note> &note, std::optional<TextRange> charRange);
    // While keys in one long note come faster than the pause, it is counted once they stop.
    QElapsedTimer m_lastCounterRequest;
    QTimer m_counterPause;
    std::weak_ptr<Note> m_countedNote;
    std::optional<TextRange> m_countedRange;

    // Last, so that they are waited for before anything their operations use goes.
    OperationQueue counterQueue{QStringLiteral("counterQueue")};
    OperationQueue searchQueue{QStringLiteral("searchQueue")};
    OperationQueue m_stagesQueue{QStringLiteral("startupStages"), 1};
    OperationQueue m_importQueue{QStringLiteral("sharedInboxImport"), 1};
    SerialRerun m_reconciliation;
    SerialRerun m_sharedInboxImport;
};
