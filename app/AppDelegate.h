#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class EditTextView;
class EditorViewController;
class MainWindowController;
class SingleInstance;

// The application's delegate: the steps before and after launch, the storage-folder prompt,
// the main window, what later launches hand over, and the clean termination.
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

    // Work that opened addresses queue until the main window's list exists.
    std::optional<QList<QUrl>> urls;
    std::optional<QUrl> url;
    std::optional<QString> newName;
    std::optional<QString> newContent;
    std::optional<QString> folderName;
    bool newWindow = false;

    // Set while the one main window exists.
    static MainWindowController *mainWindowController;
    // Controllers of the notes open in windows of their own, newest first.
    static QList<QPointer<EditorViewController>> noteWindows;

    void applicationWillFinishLaunching();
    // False when this run makes no main window (the storage prompt ended, or the app
    // relaunched): the process then ends at once with status 0.
    bool applicationDidFinishLaunching();
    // Everything pending reaches the disk: the background work stops, the writers finish,
    // the caches are written, and only then is the crash flag cleared.
    void applicationWillTerminate();

    // Files and addresses to open.
    void application(const QList<QUrl> &open);
    // A later launch handed over its arguments (absolute already).
    void anotherLaunch(const QStringList &arguments);

    // The editors of the note windows, in the order of noteWindows.
    static QList<EditTextView *> getOpenedEditTextViews();
    // Those, then the main window's editor.
    static QList<EditTextView *> getEditTextViews();
    static QString appTitle();

    // Starts the program again and reports whether it started.
    bool restartApp();

private:
    void checkStorageChanges();
    // The storage-folder prompt; a chosen folder becomes the custom root, then the app
    // relaunches. False in every case: this run makes no window.
    bool requestStorageDirectory();
    void saveWindowsState();

    SingleInstance *m_instance;
    Desktop m_desktop;
    std::unique_ptr<MainWindowController> m_mainWindowController;
};
