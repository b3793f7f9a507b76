#pragma once

#include "app/Helpers/WindowStateFile.h"
#include "app/View/HostPointer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AboutWindowController;
class DesktopPortalSettings;
class UnsavedNotesWindow;
class EditTextView;
class EditorViewController;
class MainWindowController;
class Note;
class MainWindowRequests;
class PrefsWindowController;
class QMenu;
class SingleInstance;

// The application's delegate: the steps before and after launch, the storage-folder prompt and
// the move of the library, the main window, what later launches hand over, the application-wide
// commands, the tray icon, the window icon, the appearance, and the clean termination.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // What the delegate asks of the desktop; tests answer in its place.
    struct Desktop {
        // The folder the user picked for the notes; absent when the prompt ended without one.
        std::function<std::optional<QString>()> chooseStorageFolder;
        // Starts the program detached; false when it could not be started.
        std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    };

    // `instance` is given up before a relaunch, so that the new process becomes the running one.
    explicit AppDelegate(SingleInstance *instance = nullptr, Desktop desktop = {});
    ~AppDelegate() override;

    // The delegate of the running application; null before it is made and after it is gone.
    static AppDelegate *shared();

    // Made on first opening, then kept.
    std::unique_ptr<AboutWindowController> aboutWindowController;
    std::unique_ptr<PrefsWindowController> prefsWindowController;
    // The tray icon, from constructMenu() on.
    std::unique_ptr<QSystemTrayIcon> statusItem;


    // Set while the one main window exists.
    static MainWindowController *mainWindowController;
    // Controllers of the notes open in windows of their own, newest first.
    static QList<QPointer<EditorViewController>> noteWindows;

    void applicationWillFinishLaunching();
    // False when this run makes no main window (the storage prompt ended, or the app
    // relaunched): the process then ends at once with status 0.
    bool applicationDidFinishLaunching();
    // Asked before every quit: the Quit command, the tray's, the termination signal of a logout,
    // the restart a setting makes, the last window closed. The waiting writes finish first; true
    // when every note's text is on the disk. Otherwise one window names the notes that could not
    // be written and the quit waits for the user's answer there (a second request brings it
    // forward).
    bool applicationShouldTerminate();
    // The window while a quit is held; null otherwise.
    UnsavedNotesWindow *unsavedNotesWindow() const { return m_unsavedNotesWindow.get(); }
    // Everything pending reaches the disk: the background work stops, the writers finish,
    // the caches are written, and only then is the crash flag cleared.
    void applicationWillTerminate();

    // Files and addresses to open. Only the first decides the route; a "file" one imports them
    // all. Scheme and host are compared as `firstAsWritten` has them (QUrl lower-cases both);
    // without it, as the first URL prints.
    void application(const QList<QUrl> &open, const QString &firstAsWritten = QString());
    // A launch's arguments: addresses of the app's schemes, other texts absolute paths.
    void openArguments(const QStringList &arguments, const QString &workingDirectory);
    // A later launch handed over its arguments (absolute already).
    void anotherLaunch(const QStringList &arguments);

    // --- Routes of opened addresses (any of them may come from another program) ---
    // Opens the note named by "id", else searches for the last path component.
    void search(const QUrl &url);
    // Lists the notes that fit `query`, fills the search field and selects an exact title.
    void search(const QString &query);
    // Selects files that are notes already; copies other note files into the default folder.
    void importNotes(const QList<QUrl> &urls);
    // Requests that came before the main window's first list, in arrival order.
    bool hasParkedRequests() const { return !m_parked.isEmpty(); }
    // Runs them once; the main window calls it after its first list.
    void runParkedRequests();

    // The editors of the note windows, in the order of noteWindows.
    static QList<EditTextView *> getOpenedEditTextViews();
    // Those, then the main window's editor.
    static QList<EditTextView *> getEditTextViews();
    static QString appTitle();

    // Starts the program again, with the arguments of this launch or the given ones, and reports
    // whether it started.
    bool restartApp();
    bool restartApp(const QStringList &arguments);
    // Quits the normal way; once the termination steps have run, the program starts again, with
    // the notes that were unlocked unlocked again.
    void relaunch();
    // The new process unlocks them once its library is loaded (AppDelegateRelaunch.cpp).
    void unLockHandedOverNotes();
    // A reset in the settings window deleted these: the termination steps write none of them back.
    void didResetCaches();
    void didResetSettings();
    // From a settings reset until the relaunch nothing writes a setting back.
    bool settingsWereReset() const { return m_settingsWereReset; }

    // Asks whether to move the notes from one root folder to another; moves them on "Yes".
    void promptToMoveDatabase(const QUrl &from, const QUrl &to, const QString &messageText);
    // Moves the top-level entries of `from` into `to`, one alert per entry that cannot move.
    // False, after an alert, when `to` is `from` or lies inside it: then nothing moves.
    bool move(const QUrl &from, const QUrl &to);

    // Application-wide commands; those that need the main window bring it forward first.
    void openMainWindow();
    void newNote();
    void createInNewWindow();
    void searchAndCreate();
    void openPreferences();
    void showAboutWindow();
    void openHelp();
    void openBugReports();
    void openSite();
    // A launch of the running app without arguments; answers true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Notes handed over from another device do not exist here: both answer true and do nothing.
    bool applicationWillContinueUserActivity(const QString &activityType);
    bool applicationContinueUserActivity(const QString &activityType, const QVariantMap &userInfo);

    // The tray icon: a left click hides or shows the app, the context click opens a menu that
    // is made anew each time and dropped when it closes.
    void constructMenu();
    void attachMenu();
    void clickStatusBarItem(QSystemTrayIcon::ActivationReason reason);
    void menuDidClose();
    // The tray menu while it is open; null otherwise.
    QMenu *statusMenu() const { return m_statusMenu.get(); }
    void addMenuBar();
    void removeMenuBar();
    // The window icon: the classic one when "dockIcon" is 1, else the normal one.
    void loadDockIcon();
    // Light, dark, or what the desktop prefers.
    void applyAppearance();

    // --- Window state (AppDelegateWindowsState.cpp) ---
    // The note windows, backmost first, then the main window, into "editors.settings": as they
    // were when the quit began, else as they are.
    void saveWindowsState();
    // Those windows as they are now.
    static QList<WindowStateFile::Entry> openWindows();

protected:
    // Every quit of the event loop passes applicationShouldTerminate() first; one that goes on
    // takes the open windows before they close.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void checkStorageChanges();
    // --- A held quit (AppDelegateTermination.cpp) ---
    void showUnsavedNotes();
    void retryUnsavedNotes();
    void saveUnsavedCopy(int row);
    // The user gave up the changes, or nothing is left unsaved: the quit goes on.
    void terminateNow();
    // Every window closes once a quit goes on: what was open, and which was key, is taken first.
    void takeWindowsAtQuit();
    void handOverUnlockedNotes();
    void takeHandedOverNotes();
    // The storage-folder prompt; a chosen folder becomes the custom root, then the app
    // relaunches. False in every case: this run makes no window.
    bool requestStorageDirectory();
    // Shows what was hidden; the caller brings its window forward.
    void activate();
    void applySystemAppearance(std::optional<uint> colorScheme);

    struct OpenRequest {
        QList<QUrl> urls;
        QString firstAsWritten;
    };
    // The main window once its first list is on screen; null before.
    static HostPointer<MainWindowRequests> readyController();
    void route(const OpenRequest &request);
    void quirnelRouter(const QUrl &url, const QString &host, const OpenRequest &request);
    void nvAltRouter(const QUrl &url, const QString &host, const QString &asWritten, const OpenRequest &request);
    void routeQuirnelNew(const QUrl &url, bool nvMake);
    void routeQuirnelOpen(const QUrl &url);
    // Selects the note, empties the search and focuses the editor.
    void showNote(const std::shared_ptr<Note> &note);

    QList<OpenRequest> m_parked;
    // The notes unlocked when the run before restarted, with their passwords, until unlocked.
    QList<std::pair<QUrl, QString>> m_handedOverNotes;
    // Taken when a quit begins, before it closes the windows.
    std::optional<QList<WindowStateFile::Entry>> m_windowsAtQuit;
    SingleInstance *m_instance;
    Desktop m_desktop;
    bool m_relaunchAfterTermination = false;
    bool m_terminating = false;
    bool m_cachesWereReset = false;
    bool m_settingsWereReset = false;
    std::unique_ptr<MainWindowController> m_mainWindowController;
    std::unique_ptr<QMenu> m_statusMenu;
    std::unique_ptr<DesktopPortalSettings> m_portalSettings;
    std::unique_ptr<UnsavedNotesWindow> m_unsavedNotesWindow;
    // The notes the window names, in its order, with where a copy of each went.
    QList<std::shared_ptr<Note>> m_unsavedNotes;
    QHash<const Note *, QString> m_unsavedCopies;
    // Set once a quit may go on whatever is unsaved.
    bool m_terminationConfirmed = false;
};
