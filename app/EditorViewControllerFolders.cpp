#include "app/EditorViewController.h"

#include "app/ViewController.h"

void EditorViewController::openProjectViewSettings() {
    if (ViewController *mainController = ViewController::shared())
        mainController->openProjectViewSettings();
}
