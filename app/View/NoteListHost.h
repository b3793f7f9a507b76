#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class Note;
class Project;
class QAction;
class QMenu;

// What the note list asks of the window that holds it: the sidebar's selection and tags, the
// editor that follows the selected row, and the commands of its keys and context menu. The
// main window implements it.
class NoteListHost {
public:
    virtual ~NoteListHost() = default;

    // --- Sidebar ---
    // The sidebar's selected folder, whose own notes show the folder symbol.
    virtual std::shared_ptr<Project> getSelectedProject() const = 0;
    // Listed notes' tags join the sidebar; of the given tags, those no listed note uses go.
    virtual void insertTags(const QList<std::shared_ptr<Note>> &notes) = 0;
    virtual void removeTags(const QStringList &tags) = 0;
    // Escape left the list: the sidebar lets go of its rows and builds its tags again.
    virtual void deselectSidebarAfterEscape() = 0;
    virtual void deselectAllTags() = 0;
    // The note's folder in the sidebar.
    virtual void selectInSidebar(const std::shared_ptr<Note> &note) = 0;
    virtual void toggleFolderLock(QAction *sender) = 0;
    // The label over the list while the selected folder is locked.
    virtual void showLockedFolderLabel(bool shown) = 0;

    // --- Editor ---
    // The main window's editor shows the note, in the note's own preview state
    // (a note it already shows keeps its caret and only has its search marks moved).
    virtual void showInEditor(const std::shared_ptr<Note> &note) = 0;
    virtual void clearEditor() = 0;
    virtual void hideEditorFindBar() = 0;
    virtual void focusEditArea() = 0;
    // Tab from the list: the preview takes the focus on the next turn while it shows, else
    // the edit area.
    virtual void focusEditorFromList() = 0;

    // --- Commands ---
    virtual QHash<QUrl, QUrl> removeNotes(const QList<std::shared_ptr<Note>> &notes, bool forceRemove,
                                          const std::optional<QList<int>> &rows, bool registerUndo) = 0;
    virtual void saveTextAtClipboard() = 0;
    // The context menu's items enabled and titled by the File and Share menus' rules.
    virtual void validateNoteListMenu(QMenu &menu) = 0;
    virtual void fillMoveMenu(QMenu &move, const std::shared_ptr<Note> &note) = 0;
    virtual void noteUp() = 0;
    virtual void noteDown() = 0;
    virtual void updateNotesCounter() = 0;
};
