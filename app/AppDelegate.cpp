#include "app/AppDelegate.h"

#include "app/EditorViewController.h"
#include "app/Helpers/LaunchArguments.h"
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "app/ViewController.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/StandardFolders.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QProcess>

MainWindowController *AppDelegate::mainWindowController = nullptr;
QList<QPointer<EditorViewController>> AppDelegate::noteWindows;

AppDelegate::AppDelegate(SingleInstance *instance, Desktop desktop) : m_instance(instance), m_desktop(std::move(desktop)) {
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

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationWillFinishLaunching() {
    UserDefaultsManagement::migrateTitleDefault();
    checkStorageChanges();
}

// The registry is made here, before any window: it finds the root, drops the caches after an
// unclean end and registers the default folder, the trash and the bookmarked roots.
void AppDelegate::checkStorageChanges() {
    Storage::shared();
}

bool AppDelegate::applicationDidFinishLaunching() {
    if (!UserDefaultsManagement::storagePath())
        return requestStorageDirectory();
    m_mainWindowController = std::make_unique<MainWindowController>();
    m_mainWindowController->showWindow();
    return true;
}

void AppDelegate::application(const QList<QUrl> &open) {
    // Kept until the address routes carry them out, once the main window's list exists.
    if (!urls)
        urls = QList<QUrl>{};
    urls->append(open);
}

void AppDelegate::anotherLaunch(const QStringList &arguments) {
    const QList<QUrl> opened = LaunchArguments::urls(arguments, QString());
    if (!opened.isEmpty()) {
        application(opened);
        return;
    }
    if (mainWindowController)
        mainWindowController->makeNew();
}

QList<EditTextView *> AppDelegate::getOpenedEditTextViews() {
    QList<EditTextView *> editors;
    for (const auto &controller : noteWindows) {
        if (controller && controller->vcEditor)
            editors.append(controller->vcEditor);
    }
    return editors;
}

QList<EditTextView *> AppDelegate::getEditTextViews() {
    QList<EditTextView *> editors = getOpenedEditTextViews();
    if (const ViewController *main = ViewController::shared(); main && main->editor)
        editors.append(main->editor);
    return editors;
}

QString AppDelegate::appTitle() {
    const QString display = QGuiApplication::applicationDisplayName();
    return display.isEmpty() ? QCoreApplication::applicationName() : display;
}
