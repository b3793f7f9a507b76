// Note commands of every editor.
#include "app/EditorViewController.h"

#include "core/Business/Note.h"

void EditorViewController::createInNewWindow() {
    if (const auto note = createNote(QString(), QString(), std::nullopt, true))
        openInNewWindow(note, std::nullopt, false);
}
