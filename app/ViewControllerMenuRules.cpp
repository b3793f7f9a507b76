// The main window's own menus decide their items here; until they are laid out every item of
// theirs is enabled and left as it is.
#include "app/ViewController.h"

bool ViewController::processFileMenuItems(QAction *, const QString &) {
    return true;
}

bool ViewController::processShareMenuItems(QAction *, const QString &) {
    return true;
}

bool ViewController::processLibraryMenuItems(QAction *, const QString &) {
    return true;
}
