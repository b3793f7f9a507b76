#include "app/AppDelegate.h"

#include "app/AboutWindowController.h"
#include "app/EditorViewController.h"
#include "app/Helpers/ApplicationVisibility.h"
#include "app/Helpers/InterfaceLanguage.h"
#include "app/Helpers/LaunchArguments.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHosts.h"
#include "app/MainWindowRequests.h"
#include "app/Preferences/PrefsWindowController.h"
#include "app/View/EditTextView.h"
#include "app/UnsavedNotesWindow.h"
#include "core/Business/Storage.h"
#include "core/NotesTextProcessor.h"
#include "core/UserDefaultsManagement.h"
#include "platform/DesktopPortalSettings.h"
#include "platform/StandardFolders.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>

MainWindowController *AppDelegate::mainWindowController = nullptr;
QList<QPointer<EditorViewController>> AppDelegate::noteWindows;

namespace {
AppDelegate *runningDelegate = nullptr;
}

AppDelegate::AppDelegate(SingleInstance *instance, Desktop desktop) : m_instance(instance), m_desktop(std::move(desktop)) {
    runningDelegate = this;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
    if (!m_desktop.chooseStorageFolder) {
        m_desktop.chooseStorageFolder = []() -> std::optional<QString> {
            // Free-standing: no window exists yet.
            const QString folder = QFileDialog::getExistingDirectory(
                nullptr, tr("Please select default storage directory"), StandardFolders::documents(),
                QFileDialog::ShowDirsOnly);
            if (folder.isEmpty())
                return std::nullopt;
            return folder;
        };
    }
    if (!m_desktop.startDetached) {
        m_desktop.startDetached = [](const QString &program, const QStringList &arguments) {
            return QProcess::startDetached(program, arguments);
        };
    }
}

AppDelegate::~AppDelegate() {
    // An open menu closes as it goes, and must not reach this delegate then.
    if (m_statusMenu)
        disconnect(m_statusMenu.get(), nullptr, this, nullptr);
    if (runningDelegate == this)
        runningDelegate = nullptr;
}

AppDelegate *AppDelegate::shared() {
    return runningDelegate;
}

void AppDelegate::applicationWillFinishLaunching() {
    // Before anything else is started, so nothing inherits the pipe.
    takeHandedOverNotes();
    InterfaceLanguage::install();
    UserDefaultsManagement::migrateTitleDefault();
    checkStorageChanges();
    loadDockIcon();
    if (UserDefaultsManagement::showInMenuBar())
        constructMenu();
    // "showDockIcon" off has nothing to leave here: the app keeps its windows' icon and menus.
}

// The registry is made here, before any window: it finds the root, drops the caches after an
// unclean end and registers the default folder, the trash and the bookmarked roots. There is no
// cloud container for the library to have moved into, so no move prompt follows.
void AppDelegate::checkStorageChanges() {
    Storage::shared();
}

bool AppDelegate::applicationDidFinishLaunching() {
    applyAppearance();
    // On a thread of their own while the window is made, which leaves the other processors
    // mostly idle: later they would take one from the start-up's reads of the notes. Done
    // before the first note is shown, which would compile them on the main thread.
    NotesTextProcessor::prepareStylingAside();
    if (!UserDefaultsManagement::storagePath())
        return requestStorageDirectory();
    m_mainWindowController = std::make_unique<MainWindowController>();
    m_mainWindowController->showWindow();
    return true;
}

void AppDelegate::anotherLaunch(const QStringList &arguments) {
    if (!LaunchArguments::urls(arguments, QString()).isEmpty()) {
        openArguments(arguments, QString());
        return;
    }
    // As a launcher click on a running app: what was hidden shows first.
    ApplicationVisibility::unhide();
    applicationShouldHandleReopen(!ApplicationVisibility::visibleWindows().isEmpty());
}

QList<EditTextView *> AppDelegate::getOpenedEditTextViews() {
    QList<EditTextView *> editors;
    for (const auto &controller : noteWindows) {
        if (EditTextView *editor = controller ? controller->editorView() : nullptr)
            editors.append(editor);
    }
    return editors;
}

QList<EditTextView *> AppDelegate::getEditTextViews() {
    QList<EditTextView *> editors = getOpenedEditTextViews();
    if (const MainWindowRequests *main = mainWindowHost<MainWindowRequests>(); main && main->mainEditor())
        editors.append(main->mainEditor());
    return editors;
}

QString AppDelegate::appTitle() {
    const QString display = QGuiApplication::applicationDisplayName();
    return display.isEmpty() ? QCoreApplication::applicationName() : display;
}
