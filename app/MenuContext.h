#pragma once

#include "core/Business/SortBy.h"

#include <QList>

#include <memory>
#include <optional>

class Note;

// What the menus' items are decided by, taken at one moment: the windows, the focus, the notes
// acted on, the list's history, the panes and the settings. A plain value, so the rules over it
// are pure.
struct MenuContext {
    enum class Window { none, main, note, other };
    enum class Focus { none, sidebar, noteList, editor, other };

    // The main window is there, with its controller as content.
    bool hasMainWindow = false;
    Window keyWindow = Window::none;
    // The key window's editor shows a note, and shows it as its page.
    bool keyEditorShowsNote = false;
    bool keyEditorShowsPage = false;
    // Who has the focus in the main window.
    Focus focus = Focus::none;
    // The notes a command would act on; none when nothing is selected.
    std::optional<QList<std::shared_ptr<Note>>> notes;

    qsizetype historyPosition = 0;
    qsizetype historyCount = 0;
    bool noteListVisible = true;
    bool sidebarVisible = true;

    // Settings.
    bool focusInEditorOnNoteSelect = false;
    SortBy sortBy = SortBy::modificationDate;
    bool sortDirection = true;
    bool sidebarVisibilityInbox = true;
    bool sidebarVisibilityNotes = true;
    bool sidebarVisibilityTodo = true;
    bool sidebarVisibilityTrash = true;
    bool sidebarVisibilityUntagged = true;
    bool mathJaxPreview = false;
    int fontSize = 14;

    // Read afresh from the windows and the settings. Main thread.
    static MenuContext current();
};
