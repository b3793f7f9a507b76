/*
 * Passes the request for a folder's view settings on to the main window.
 */
#include "app/EditorViewController.h"
#include "app/MainWindowHost.h"

void EditorViewController::openProjectViewSettings() {
    if (MainWindowHost *mainController = EditorViewController::mainViewController())
        mainController->openProjectViewSettings();
}
