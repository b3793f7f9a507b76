#pragma once

#include <QList>

#include <functional>
#include <memory>
#include <optional>

class Note;
class QDialog;
class QMenu;
class QObject;
class Project;
class QString;
class QUrl;

// What the sidebar and its commands ask of the window that holds them: its note list, search
// field and editors, the master password and the file watcher. The main window implements it.
class SidebarHost {
public:
    virtual ~SidebarHost() = default;

    // --- Note list ---
    // The notes the list shows; none while there is no list.
    virtual std::optional<QList<std::shared_ptr<Note>>> listedNotes() const = 0;
    virtual void reloadRow(const std::shared_ptr<Note> &note) = 0;
    // Every row drawn again.
    virtual void reloadNoteList() = 0;
    virtual void removeRows(const QList<std::shared_ptr<Note>> &notes, bool animated) = 0;
    virtual void selectInNoteList(const std::shared_ptr<Note> &note) = 0;
    // The list's current row selected, and the focus on the list.
    virtual void focusNoteList() = 0;
    virtual void enableLockedProject() = 0;
    virtual void disableLockedProject() = 0;
    // Rebuilds the list from the current search query, then runs `completion`.
    virtual void updateTable(const std::function<void()> &completion) = 0;
    virtual void buildSearchQuery() = 0;

    // --- Search field ---
    virtual void focusSearch() = 0;
    virtual void clearSearch() = 0;
    virtual void cleanSearchAndEditArea(bool shouldBecomeFirstResponder, const std::function<void()> &completion) = 0;

    // --- Editors ---
    // The note of the main window's editor; none when it shows none.
    virtual std::shared_ptr<Note> editorNote() const = 0;
    virtual void clearEditor() = 0;
    // Every open editor that shows the note fills itself again from it.
    virtual void refillEditors(const std::shared_ptr<Note> &note) = 0;
    // Every open editor fills its edit area again.
    virtual void refillEditAreas() = 0;
    // The main window's editor fills its edit area again while it shows the note.
    virtual void refillEditAreaOf(const std::shared_ptr<Note> &note) = 0;
    virtual void closeAllOpenedWindows(const std::shared_ptr<Note> &note) = 0;
    // A new empty note in the selected folder.
    virtual void createNewNote() = 0;

    // --- Commands and sheets ---
    virtual void getMasterPassword(bool forEncrypt, const std::function<void(const QString &)> &completion) = 0;
    virtual void createFolder(QObject *sender) = 0;
    virtual void openProjectViewSettings() = 0;
    virtual void validateFolderMenu(QMenu &menu) = 0;
    // Dropped notes go to the folder, dropped files are copied into it: the copy's URL, or none
    // after an alert.
    virtual void moveNotesTo(const QList<std::shared_ptr<Note>> &notes, const std::shared_ptr<Project> &folder) = 0;
    virtual std::optional<QUrl> copyIntoFolder(const std::shared_ptr<Project> &folder, const QUrl &url) = 0;
    // The window's alert while the sheet is open; closing forgets it only while it is that sheet.
    virtual void alertOpened(QDialog *sheet) = 0;
    virtual void alertClosed(QDialog *sheet) = 0;

    // --- Window ---
    virtual bool isSidebarShown() const = 0;
    virtual void reloadObservedFolders() = 0;
    virtual void restartFileWatcher() = 0;
};
