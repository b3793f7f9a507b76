#pragma once

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class Note;
class Project;

// What the handling of file-system events asks of the main window: its sidebar, its note list
// and the open editors. The main window implements it; every call arrives on the main thread.
class FileEventViews {
public:
    virtual ~FileEventViews() = default;

    // --- Note list ---
    virtual bool hasNoteRows() const = 0;
    virtual void insertRows(const QList<std::shared_ptr<Note>> &notes) = 0;
    virtual void removeRows(const QList<std::shared_ptr<Note>> &notes, bool animated) = 0;
    virtual void reloadRow(const std::shared_ptr<Note> &note) = 0;
    virtual void reloadDate(const std::shared_ptr<Note> &note) = 0;
    virtual void setSelected(const std::shared_ptr<Note> &note) = 0;
    virtual void enableLockedProject() = 0;
    virtual void disableLockedProject() = 0;
    // Rebuilds the list from the current search query, then runs `completion`.
    virtual void updateTable(const std::function<void()> &completion) = 0;
    // Queues the note for the list's next re-sort.
    virtual void reSort(const std::shared_ptr<Note> &note) = 0;

    // --- Sidebar ---
    virtual void insertRows(const QList<std::shared_ptr<Project>> &projects) = 0;
    virtual void removeRows(const QList<std::shared_ptr<Project>> &projects, bool animatedNotes) = 0;
    virtual void insertTags(const std::shared_ptr<Note> &note) = 0;
    virtual void removeTags(const QStringList &tags) = 0;
    virtual std::shared_ptr<Project> getSelectedProject() const = 0;
    virtual void reloadItem(const std::shared_ptr<Project> &project) = 0;

    // --- Editors ---
    // Every open editor that shows the note fills itself again from it.
    virtual void refillEditors(const std::shared_ptr<Note> &note) = 0;
    // The main window's editor shows nothing.
    virtual void clearEditor() = 0;
};
