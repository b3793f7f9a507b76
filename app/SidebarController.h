#pragma once

#include "app/View/SidebarModel.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Note;
class Project;
class QAction;
class QDialog;
class QRTag;
class SidebarHost;
class SidebarOutlineView;
class Storage;

// The sidebar's commands: encrypting and locking folders, the folder commands and renaming or
// removing tags in the notes' texts, with their sheets. It holds the sidebar's rows; the outline
// view draws them, keeps the selection and forwards the commands here.
class SidebarController : public QObject {
    Q_OBJECT
public:
    explicit SidebarController(SidebarOutlineView &view);

    SidebarModel &model() { return m_model; }

    // --- Tag commands ---
    // Deletes the marks of `tags` from the notes whose text holds them, then the selected
    // tag rows go and the editor is emptied.
    void remove(const QStringList &tags, const QList<std::shared_ptr<Note>> &notes);
    // Renames the nodes and what lies below them to `name` ("x" or "#x") in the listed notes,
    // rebuilds their top-level rows and selects the new one. A name of nothing but "#", "/"
    // and white space is refused with an alert before any note changes.
    void rename(const QList<std::shared_ptr<QRTag>> &tags, const QString &name);
    // The sheets over the selected tag rows: a new name, or a confirmation to remove.
    void renameTag(QAction *sender);
    void removeTags(QAction *sender);

    // --- Folder commands ---
    // "Inbox" shows the default folder; folder rows show all their folders in one window.
    void revealInFileManager(QAction *sender);
    // Tags selected: the tag rename sheet; else the folder row's name becomes editable.
    void renameFolderMenu(QAction *sender);
    // Tags selected: the tag removal sheet. Else each selected folder in row order: a root is
    // unlinked, any other deleted from the disk after its confirmation. The remembered rows
    // are forgotten either way.
    void deleteSelected(QAction *sender);
    // Asks for a folder outside the library and adds it as a root.
    void addRoot();
    // The folder `name` inside `in` (else the default folder), made on the disk and registered;
    // its rows come once the main loop runs again, then it is selected. None for a name that is
    // no folder name or a folder that could not be made (an alert says why).
    std::shared_ptr<Project> createProject(const std::shared_ptr<Project> &in, const QString &name);
    // The top-level folder of that name, selected once the main loop runs again, or a new one;
    // a name that is no folder name gives none, without an alert.
    std::shared_ptr<Project> getOrCreateProject(const QString &name);

    // --- Folder encryption: the first selected folder decides what is done to all ---
    // Encrypts plain folders with a new password, locks unlocked ones, unlocks locked ones (the
    // sender's name travels to unlock() as the action).
    void toggleFolderLock(QAction *sender);
    void removeFolderEncryption(QAction *sender);
    void encrypt(const QList<std::shared_ptr<Project>> &projects, const QString &password);
    void decrypt(const QList<std::shared_ptr<Project>> &projects, const QString &password);
    void lock(const QList<std::shared_ptr<Project>> &projects);
    // With the action "menu.newNote" a new note follows in the selected folder.
    void unlock(const QList<std::shared_ptr<Project>> &projects, const QString &password,
                const std::optional<QString> &action);
    // The locked folder's label over the list: the password, then the selected folders unlock.
    // Also with no folder selected: the password is asked for and nothing is unlocked.
    void unlockSelected();

private:
    SidebarHost *host() const;
    void deleteProjects(QList<std::shared_ptr<Project>> projects);
    // Runs `next` once the folder is dealt with (after its sheet, for a folder on the disk).
    void deleteProject(const std::shared_ptr<Project> &project, const std::function<void()> &next);
    // The root and the folders below it leave the sidebar and the bookmarks; no file goes.
    void unlinkRoot(const std::shared_ptr<Project> &root);
    // On the disk first: the rows go only once the folder is gone.
    void removeProjectFromDisk(const std::shared_ptr<Project> &project);
    void wrongPassAlert();
    void reloadSelectedRows();
    // The notes of these folders, in folder order.
    QList<std::shared_ptr<Note>> notesOf(const QList<std::shared_ptr<Project>> &projects) const;
    // Runs `edit` on each note. A note whose text changed reads its tags again, its row is
    // redrawn and open editors refill from it; so does one that listed one of `names`.
    void editTagMarks(const QList<std::shared_ptr<Note>> &notes, const QStringList &names,
                      const std::function<bool(Note &)> &edit);
    // Window-modal over the main window; the host's alert while open, then the focus comes
    // back to the sidebar.
    void openSheet(QDialog *sheet, const std::function<void(int)> &finished);

    SidebarOutlineView &m_view;
    Storage &storage;
    SidebarModel m_model;
};
