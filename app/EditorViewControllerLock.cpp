// Locking and unlocking encrypted notes.
#include "app/EditorViewController.h"

void EditorViewController::toggleNotesLock(QObject *) {
    // Asking for the master password and unlocking come with the locking commands.
}

void EditorViewController::unLock(const QList<std::shared_ptr<Note>> &) {}
