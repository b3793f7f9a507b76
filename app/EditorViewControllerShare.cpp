// Sharing the shown note.
#include "app/EditorViewController.h"

void EditorViewController::shareSheet(QObject *) {
    // The share menu of the window's button comes with the sharing commands.
}
