#pragma once

#include "app/AppDelegate.h"
#include "app/Helpers/WindowStateFile.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "core/Business/Note.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

// A library with a note at its root and one two folders down, and the check that the main
// window's note of the last run is shown again once the app has started.
namespace RestoredSelectionSupport {

inline QString root() {
    return QDir::homePath() + QStringLiteral("/Documents/Quirnel");
}

inline QUrl rootNote() {
    return QUrl::fromLocalFile(root() + QStringLiteral("/Root note.md"));
}

inline QUrl deepNote() {
    return QUrl::fromLocalFile(root() + QStringLiteral("/Area 09/Sub 49/Deep note.md"));
}

inline void writeLibrary() {
    NoteTestSupport::writeFile(rootNote().toLocalFile(), "# Root note\n\nAt the top.\n");
    NoteTestSupport::writeFile(deepNote().toLocalFile(), "# Deep note\n\nFar down.\n");
}

// Starts the app with `shown` as the main window's note of the last run; the editor shows it and
// the list has its row selected, also after every start-up stage has run.
void expectRestored(const QUrl &shown, const QString &screenshot);

}
