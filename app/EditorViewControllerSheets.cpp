// Commands that ask for one line on a sheet.
#include "app/EditorViewController.h"

#include "app/AppDelegate.h"
#include "app/Helpers/LineSheet.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowHosts.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"

#include <QAction>
#include <QLineEdit>
#include <QTimer>

// Fills the sheet with the first selected note's creation date, then gives the entered date to all
// the selected notes. Nothing opens if that first date cannot be read.
void EditorViewController::changeCreationDate() {
    const auto notes = getSelectedNotes();
    if (!notes || notes->isEmpty())
        return;
    const std::optional<QDateTime> created = notes->first()->getFileCreationDate();
    QWidget *content = view();
    if (!created || !content || !content->window())
        return;
    auto *sheet = new LineSheet(content->window(), tr("Change Creation Date") + u':', QString(), {QStringLiteral("OK")});
    sheet->setObjectName(QStringLiteral("creationDateSheet"));
    sheet->field()->setText(created->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    sheet->field()->setPlaceholderText(QStringLiteral("2020-08-28 21:59:07"));
    alert = sheet;
    // The callback runs after this method has returned, so it takes its own list. The notes
    // selected when the sheet opened are changed, even if the selection moves on.
    const QList<std::shared_ptr<Note>> chosen = *notes;
    sheet->open([this, chosen](int button, const QString &text) {
        if (button == 0) {
            MainWindowHost *main = mainViewController();
            for (const auto &note : chosen) {
                // A text that does not parse, or a file that takes no date, leaves the note as it was.
                if (note->setCreationDate(text) && main)
                    main->reloadRow(note);
            }
        }
        alert = nullptr;
    });
}

// The attach menu item adds a root to the sidebar and is done. Any other sender leads to a sheet
// on the main window that asks for a new folder's name.
void EditorViewController::createFolder(QObject *sender) {
    MainWindowHost *main = mainViewController();
    if (!main || !main->sidebarView())
        return;
    if (const auto *item = qobject_cast<const QAction *>(sender);
        item && item->objectName() == QLatin1String("fileMenu.attach")) {
        main->addSidebarRoot();
        return;
    }
    const QWidget *content = view();
    // The main window has the one sidebar; a note window has none.
    const bool sidebarFocused = content && qobject_cast<const SidebarOutlineView *>(content->window()->focusWidget());
    // The selected project becomes the parent if it is a real one and the sidebar has the focus. A
    // virtual project, no selection or the focus elsewhere leads to the default project.
    std::shared_ptr<Project> parent = main->getSelectedProject();
    if (!parent || parent->isVirtual || !sidebarFocused)
        parent = Storage::shared().getDefault();
    if (!parent)
        return;
    QWidget *mainWindow = AppDelegate::mainWindowController ? AppDelegate::mainWindowController->window() : nullptr;
    if (!mainWindow)
        return;
    auto *sheet = new LineSheet(mainWindow, tr("New project"), tr("Please enter project name:"), {tr("Add"), tr("Cancel")});
    sheet->setObjectName(QStringLiteral("newProjectSheet"));
    // The main window's controller as the editors' host for the sheet, and as theirs for the folder.
    const HostPointer<EditorViewController> alerting = mainWindowHost<EditorViewController>();
    alerting->setAlert(sheet);
    const HostPointer<MainWindowHost> guarded = mainViewController();
    sheet->open([alerting, guarded, parent](int button, const QString &name) {
        // The host may be destroyed while the sheet is open, so it is tested before any use.
        if (!guarded)
            return;
        if (button == 0 && name.isEmpty())
            return;
        if (button == 0) {
            // Creating the folder waits for the next turn of the event loop, so this callback
            // finishes first: the sidebar has the focus and the alert is cleared by then. The host
            // is both the timer's context and tested again.
            QTimer::singleShot(0, guarded.object(), [guarded, parent, name] {
                if (guarded)
                    guarded->createSidebarFolder(parent, name);
            });
        }
        guarded->focusSidebar();
        alerting->setAlert(nullptr);
    });
}
