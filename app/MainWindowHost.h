#pragma once

#include "core/Business/SidebarItemType.h"
#include "core/TextRange.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class EditTextView;
struct MenuContext;
class NavigationHistory;
class Note;
class NotesTableView;
class Project;
class QAction;
class QIcon;
class QLineEdit;
class SidebarItem;
class SidebarOutlineView;
class QWidget;

// What the editors' controllers (the main window's own and the note windows'), their commands
// and the menus' context ask of the main window: its list, sidebar, search field and editor.
// The main window's controller implements it; EditorViewController::mainViewController()
// hands it out.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;

    // The content view; the window takes it over.
    virtual QWidget *view() const = 0;

    // --- Note list ---
    // None before the list exists.
    virtual std::optional<QList<std::shared_ptr<Note>>> listSelectedNotes() const = 0;
    virtual std::shared_ptr<Note> listSelectedNote() const = 0;
    virtual NotesTableView *noteListView() const = 0;
    virtual void insertRows(const QList<std::shared_ptr<Note>> &notes) = 0;
    virtual void removeRows(const QList<std::shared_ptr<Note>> &notes, bool animated) = 0;
    virtual void reloadRow(const std::shared_ptr<Note> &note) = 0;
    virtual void reSort(const std::shared_ptr<Note> &note) = 0;
    virtual void updateTable(const std::function<void()> &completion = {}) = 0;
    virtual void deselectListedNotes() = 0;
    // The list takes the focus, its selection as it is.
    virtual void setNoteListFocus() = 0;
    // The list takes the focus with its selected row alone, or its first row, selected and shown.
    virtual void focusTable() = 0;
    // Where the History and Move pop-ups open beside the list's selected row, in global
    // coordinates; none without a selected row.
    virtual std::optional<QPoint> popupBesideSelectedRow() const = 0;
    virtual void loadMoveMenu() = 0;
    // Where the list's back and forward commands stand; none before the list exists.
    virtual const NavigationHistory *navigationHistory() const = 0;
    virtual QHash<QUrl, QUrl> removeNotes(const QList<std::shared_ptr<Note>> &notes, bool forceRemove = false,
                                          const std::optional<QList<int>> &rows = std::nullopt,
                                          bool registerUndo = true) = 0;
    virtual void removeForever(const QList<std::shared_ptr<Note>> &notes) = 0;
    // Encryption is guarded: an encrypted note never goes into an encrypted folder, and a locked
    // folder is unlocked first. `completion` gets whether the notes were moved.
    virtual void moveReq(const QList<std::shared_ptr<Note>> &notes, const std::shared_ptr<Project> &project,
                         const std::function<void(bool)> &completion = {}) = 0;
    // False when a note could not be moved; it stays where it was.
    virtual bool move(const QList<std::shared_ptr<Note>> &notes, const std::shared_ptr<Project> &project) = 0;

    // --- Sidebar ---
    virtual SidebarOutlineView *sidebarView() const = 0;
    virtual std::shared_ptr<Project> getSelectedProject() const = 0;
    virtual QList<std::shared_ptr<SidebarItem>> selectedSidebarItems() const = 0;
    virtual QList<std::shared_ptr<Project>> selectedSidebarFolders() const = 0;
    virtual std::optional<QStringList> selectedSidebarTags() const = 0;
    virtual QList<SidebarItemType> selectedSidebarTypes() const = 0;
    virtual std::optional<QStringList> sidebarTags() const = 0;
    virtual void addSidebarTags(const QStringList &tags) = 0;
    virtual void insertTags(const std::shared_ptr<Note> &note) = 0;
    virtual void removeTags(const QStringList &tags) = 0;
    virtual void revealSidebarFolders(QAction *sender) = 0;
    virtual void renameSidebarFolder(QAction *sender) = 0;
    virtual void createSidebarFolder(const std::shared_ptr<Project> &in, const QString &name) = 0;
    // Adds an outside folder to the sidebar.
    virtual void addSidebarRoot() = 0;
    virtual void focusSidebar() = 0;
    virtual bool isSidebarShown() const = 0;
    virtual bool isNoteListShown() const = 0;
    virtual void openProjectViewSettings() = 0;
    // Copies the file into the folder, under a copy's name when its own is taken, and answers
    // the copy's URL; none, after an alert, when neither copy could be written.
    virtual std::optional<QUrl> copy(const std::shared_ptr<Project> &project, const QUrl &url) = 0;

    // --- Search field and editor ---
    virtual const QLineEdit *searchField() const = 0;
    virtual void clearSearch() = 0;
    virtual EditTextView *mainEditor() const = 0;
    virtual std::shared_ptr<Note> editorNote() const = 0;
    virtual void clearEditor() = 0;
    virtual void focusEditArea() = 0;
    virtual void textViewDidChangeSelection(EditTextView *textView) = 0;
    // Any thread. Counts the note's text, or the range of it, off the main thread.
    virtual void updateCounters(const std::shared_ptr<Note> &note,
                                std::optional<TextRange> charRange = std::nullopt) = 0;
    // Notes edited since their last tag scan, each once, in the order first edited.
    virtual QList<std::shared_ptr<Note>> &tagsScanQueue() = 0;
    virtual void setLockButtonIcon(const QIcon &icon) = 0;
    virtual void renameMenu() = 0;
    virtual void reloadFonts() = 0;

    // --- Menus and the publishing service ---
    // Whether the item is enabled under `context` (read once per validation pass); they also set its title.
    virtual bool processFileMenuItems(QAction *item, const QString &menuId, const MenuContext &context) = 0;
    virtual bool processShareMenuItems(QAction *item, const QString &menuId, const MenuContext &context) = 0;
    virtual bool processLibraryMenuItems(QAction *item, const QString &menuId, const MenuContext &context) = 0;
    // Publishes the note, or updates it when it has an identifier. The completion gets the
    // page's public address, on the main thread, only once the service gave an identifier.
    virtual void createAPI(const std::shared_ptr<Note> &note, std::function<void(const QUrl &)> completion = {}) = 0;
    // Unpublishes a note that has an identifier; the completion runs once it is cleared.
    virtual void deleteAPI(const std::shared_ptr<Note> &note, std::function<void()> completion = {}) = 0;
    virtual void sendNotification() = 0;
};
