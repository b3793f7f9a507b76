#pragma once

#include "app/EditorViewController.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorScrollView.h"
#include "bench/support/MarkdownFixtures.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>

#include <memory>

// An editor in its frame, 900 by 800, showing the 1 MB note from a file of its own.
struct BigNoteEditor {
    explicit BigNoteEditor(const QString &folderName) {
        frame.resize(900, 800);
        auto *made = new EditTextView(&frame);
        frame.setEditor(made);
        view = made;
        view->initTextStorage();
        view->editorViewController = &controller;
        controller.setEditorView(view);
        view->configure();
        frame.show();
        const QString folder = TestEnvironment::makeTempDir(folderName);
        const QString path = writePersonalNote(folder, QStringLiteral("Big.md"), oneMegabyteNote());
        note = std::make_shared<Note>(QUrl::fromLocalFile(path), std::make_shared<Project>(QUrl::fromLocalFile(folder)));
        note->load(true);
        view->fill(note, false, false);
    }
    EditorViewController controller;
    EditorScrollView frame;
    EditTextView *view = nullptr;
    std::shared_ptr<Note> note;
};

// Made on first use and gone before the application is: widgets outliving it crash at exit.
template <typename Made>
Made &madeUntilQuit() {
    static std::unique_ptr<Made> made;
    if (!made) {
        made = std::make_unique<Made>();
        qAddPostRoutine([] { made.reset(); });
    }
    return *made;
}
