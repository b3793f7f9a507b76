#include "app/EditorViewController.h"

#include "app/Preferences/ProjectSettingsViewController.h"
#include "app/View/SidebarOutlineView.h"
#include "app/ViewController.h"
#include "core/Business/Project.h"

#include <QWidget>

void EditorViewController::openProjectViewSettings() {
    ViewController *mainController = ViewController::shared();
    if (!mainController || !mainController->sidebarOutlineView)
        return;
    const std::shared_ptr<Project> folder = mainController->getSelectedProject();
    if (!folder)
        return;
    // A sheet opened earlier goes with its replacement; its edits were saved as they were made.
    mainController->projectSettingsViewController =
        std::make_unique<ProjectSettingsViewController>(mainController->view()->window());
    ProjectSettingsViewController &sheet = *mainController->projectSettingsViewController;
    sheet.present();
    sheet.load(folder);
}
