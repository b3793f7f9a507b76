#pragma once

#include <QList>

#include <memory>

class Note;
class QAction;

// The main window's commands the menu bar, the tray menu and the desktop's actions run. The
// main window's controller implements it; mainWindowHost<MainMenuHost>() hands it out.
class MainMenuHost {
public:
    virtual ~MainMenuHost() = default;

    // --- File ---
    // The main window comes forward; a locked selected folder is unlocked first, then gets the note.
    virtual void fileMenuNewNote() = 0;
    virtual void pin(const QList<std::shared_ptr<Note>> &selectedNotes, bool toggle = true) = 0;
    virtual void external(const QList<std::shared_ptr<Note>> &selectedNotes) = 0;
    virtual void deleteListedNotes() = 0;
    virtual void forceDeleteListedNote() = 0;
    // Every note of the trash is deleted for good, after the same confirmation as removeForever().
    virtual void emptyTrash() = 0;

    // --- Library ---
    virtual void deleteSelectedFolders(QAction *sender) = 0;
    virtual void toggleFolderLock(QAction *sender) = 0;
    virtual void removeFolderEncryption(QAction *sender) = 0;
    virtual void openProjectViewSettings() = 0;
    // Locks every unlocked encrypted folder and note; editors showing one show it locked.
    virtual void lockAll() = 0;

    // --- View ---
    // The action of the View menu's sort items, named "SB." and the key.
    virtual void sortBy(const QAction *sender) = 0;
    virtual void sidebarItemVisibility(QAction *sender) = 0;
    virtual void toggleSidebar() = 0;
    virtual void toggleNoteList() = 0;
    virtual void prevHistory() = 0;
    virtual void nextHistory() = 0;
    virtual void noteUp() = 0;
    virtual void noteDown() = 0;
    virtual void sidebarUp() = 0;
    virtual void sidebarDown() = 0;

    // --- Search ---
    virtual void focusSearchField() = 0;
    // The search field takes the focus (the list comes back first when hidden); pressed again
    // while the field is edited, the recent searches pop up.
    virtual void searchAndCreate() = 0;
};
