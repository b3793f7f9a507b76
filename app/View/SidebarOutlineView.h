#pragma once

#include "app/SidebarController.h"
#include "app/View/SidebarCollectedTags.h"
#include "app/View/SidebarModel.h"
#include "core/Business/SidebarEntry.h"
#include "core/Business/SidebarItemType.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTreeView>

#include <cstdint>
#include <memory>
#include <optional>

class Note;
class Project;
class QAction;
class QMenu;
class QMimeData;
class SidebarCellView;
class SidebarHost;
class SidebarItem;
class SidebarSelectionModel;
class Storage;

// The sidebar of the main window: system rows, separators, the folder tree and the tag tree
// in one outline over its controller's SidebarModel. Expanding or collapsing a row saves the
// folders' expansion. The commands are the controller's; the view forwards them.
class SidebarOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit SidebarOutlineView(QWidget *parent = nullptr);

    // The window that holds the sidebar; none until it is set up.
    SidebarHost *host = nullptr;
    Storage &storage;
    // From the sidebar's creation until its first selection change.
    bool isFirstLaunch = true;
    // A note to select in the list once the next list rebuild is on screen.
    std::shared_ptr<Note> selectNote;

    SidebarController &controller() { return m_controller; }
    SidebarModel &sidebarModel() { return m_model; }
    const SidebarModel &sidebarModel() const { return m_model; }
    SidebarCellView &cellView() const { return *m_cells; }
    // The top-level rows; none until the sidebar is set up.
    const std::optional<QList<SidebarEntry>> &sidebarItems() const { return m_model.sidebarItems(); }
    // Replaces every row; nothing is expanded afterwards.
    void setSidebarItems(std::optional<QList<SidebarEntry>> items);
    // Expands the rows of the folders marked expanded, without saving the state again.
    void expandFolders();

    // --- What the selection stands for (all in row order) ---
    // The selected system rows.
    QList<std::shared_ptr<SidebarItem>> getSidebarItems() const;
    // The selected folder rows.
    QList<std::shared_ptr<Project>> getSelectedProjects() const;
    // The outline row numbers of the selected folder rows, ascending; rowAt() maps them back.
    QList<int> getSelectedProjectsIndexes() const;
    // The folders the note list shows: those of the selected system rows that exist on disk,
    // the selected folders, and the descendants of those that show their subfolders' notes.
    // Absent when there are none.
    std::optional<QList<std::shared_ptr<Project>>> getSidebarProjects() const;
    // The full names of the selected tag rows; absent when no tag row is selected.
    std::optional<QStringList> getSidebarTags() const;
    std::optional<QList<std::shared_ptr<QRTag>>> getRawSidebarTags() const;
    // "#name " for each selected tag; empty when none is.
    QString getSelectedInlineTags() const;
    // The folder of the last selected row: a folder row itself, "Inbox" the default folder,
    // another system row its own folder; none for a tag row, a separator or no selection.
    std::shared_ptr<Project> getSelectedProject() const;
    // The row the outline shows at `row` from the top, counting rows inside expanded rows;
    // invalid past the end.
    QModelIndex rowAt(int row) const;
    // The last selected row: the current row while it is selected, else the first selected.
    QModelIndex selectedRow() const;
    // The kind of each top-level row (absent for rows that are no system row); absent while the
    // sidebar has no list.
    std::optional<QList<std::optional<SidebarItemType>>> topLevelItemTypes() const;
    // The kinds of the selected system rows, in row order.
    QList<SidebarItemType> selectedItemTypes() const;
    // The selected rows from top to bottom.
    QModelIndexList selectedRowsInOrder() const;

    // --- Selecting from code ---
    // Selects the rows under the tag rule: an empty list changes nothing. Of `rows`, the one
    // furthest down becomes the last selected row.
    void selectRowIndexes(const QModelIndexList &rows, bool byExtendingSelection);
    // The first top-level system row of that kind, alone; nothing when there is none.
    void selectSidebar(SidebarItemType type);
    // The first top-level row of the default folder, alone.
    void selectSidebarRoot();
    // The row below (above) the last selected one, alone, stepping over a separator onto a
    // system row; nothing at the ends or when a separator is followed by a folder or a tag.
    void selectNext();
    void selectPrev();
    // Forgets the remembered row, then deselects everything.
    void deselectAllRows();
    // Builds the rows again and selects the same folders, tags and system rows again.
    void reloadSidebar();
    // The rows built anew, the folders marked expanded expanded, the tag rows for the scope
    // of the selected rows, and the same system rows, folders and tags selected again without
    // a change of selection; false when some of them are gone (the rest is selected).
    bool rebuildRows(const SidebarCollectedTags *collected = nullptr);
    // The top-level tag rows show the plain tag icon again; the selection stays.
    void deselectAllTags();
    // The tag rows for the notes of the selected scope.
    void reloadTags();
    // Selects the note's folder ("Inbox" for the default folder), expanding the folders above
    // it, and queues the note for the rebuilt list.
    void select(const std::shared_ptr<Note> &note);

    // What follows a change of the selection: the remembered row, the editor, the search field
    // and the rebuilt note list.
    void outlineViewSelectionDidChange();

    // --- Folder rows: they follow the library ---
    // The row of a folder the library has just registered: the last top-level folder row, or
    // the first row below its parent (a parent already showing it is only redrawn). Nothing
    // while the main window's sidebar is hidden; its next reload shows the folder.
    void insert(const std::shared_ptr<Project> &project);
    // insert() for each, then the library links the folders.
    void insertRows(const QList<std::shared_ptr<Project>> &projects);
    // The library forgets the folder and its row goes; removing the folder selected last
    // empties the search and the editor and selects the first row.
    void remove(const std::shared_ptr<Project> &project);
    // The folders with every folder below them: their notes' rows, then their rows.
    void removeRows(const QList<std::shared_ptr<Project>> &projects, bool animatedNotes);
    // The row of the folder in the main window's sidebar, alone and in view, its parent expanded.
    void focus(const std::shared_ptr<Project> &project);
    // Where the "projects" separator stands among the top-level rows.
    std::optional<int> getProjectsSeparatorPosition() const;
    // The top-level folder rows.
    int countProjects() const;

    // --- Row changes ---
    // Groups row changes: a selection they change is handled once, when the outermost group
    // ends (not at all while a selection change is being handled: that reads it afterwards).
    void beginUpdates();
    void endUpdates();

    // --- Tag rows: the tags of the notes in the current folder scope, after the "tags"
    // separator. Main thread, but for the first half of hideTags() and showTags(). ---
    using CollectedTags = SidebarCollectedTags;
    // Each tag of the scope's notes once, in no defined order.
    QStringList getAllTags(const CollectedTags *collected = nullptr) const;
    // Every tag row built anew for the current scope; selected tags that are still there
    // stay selected.
    void loadAllTags(const CollectedTags *collected = nullptr);
    // Removes every top-level tag row, also while the sidebar is hidden.
    void unloadAllTags();
    void addTags(const QStringList &tags, bool shouldUnloadOld);
    // One path into the tree: a new top-level node, or one row below the deepest existing
    // node. Nothing while the sidebar is hidden.
    void addTag(const QString &tag);
    // Where a new top-level node goes: among the tag rows in lower-cased name order, after
    // those of an equal name; after every row when there is none.
    int getRootTagPosition(const QRTag &tag) const;
    std::optional<int> getTagsSeparatorPosition() const;
    // Prunes the tags that no note in scope uses, nor any tag below them.
    void removeTags(const QStringList &tags);
    // No tag in scope is `name` or lies below it.
    bool isAllowTagRemoving(const QString &name) const;
    // Removes one path from the tree, and the parents it leaves empty and unused. Nothing
    // while the sidebar is hidden or for a path the tree does not hold.
    void remove(const QString &tagName);
    // A top-level node and its row.
    void remove(const std::shared_ptr<QRTag> &tag);
    // Notes entered the list: their tags join the tree.
    void insertTags(const std::shared_ptr<Note> &note);
    void insertTags(const QList<std::shared_ptr<Note>> &notes);
    // Notes left the list: their tags leave the tree unless a listed note or one in scope
    // still uses them.
    void removeTags(const QList<std::shared_ptr<Note>> &notes);
    // Any thread: the notes' tag lists are emptied here, the tree follows on the main thread.
    void hideTags(const QList<std::shared_ptr<Note>> &notes);
    // Any thread: notes without tags read theirs from the text here, the tree follows on the
    // main thread.
    void showTags(const QList<std::shared_ptr<Note>> &notes);
    // Selects the tag's row ('a/b', empty parts left out) beside the selected folder rows,
    // expanding its path; row 0 when the first part is no top-level tag. The editor's note is
    // selected again in the rebuilt list.
    void select(const QString &tag);
    // Row numbers as the outline shows them: first the rows of `expand` are expanded, in
    // order, then `rows` are selected under the tag rule.
    void selectRowIndexes(const QList<int> &rows, bool byExtendingSelection, const QList<int> &expand);

    // --- Tag commands (SidebarController) ---
    void remove(const QStringList &tags, const QList<std::shared_ptr<Note>> &notes) { m_controller.remove(tags, notes); }
    void rename(const QList<std::shared_ptr<QRTag>> &tags, const QString &name) { m_controller.rename(tags, name); }
    void renameTag(QAction *sender) { m_controller.renameTag(sender); }
    void removeTags(QAction *sender) { m_controller.removeTags(sender); }
    // Removes the top-level row of the path's first part; the notes keep their marks.
    void deleteRoot(const QString &tag);
    // The top-level tag node of that name; none when there is none.
    std::shared_ptr<QRTag> topLevelTag(const QString &name) const;

    // --- Folder commands (SidebarController) ---
    void revealInFileManager(QAction *sender) { m_controller.revealInFileManager(sender); }
    void renameFolderMenu(QAction *sender) { m_controller.renameFolderMenu(sender); }
    void deleteSelected(QAction *sender) { m_controller.deleteSelected(sender); }
    void addRoot() { m_controller.addRoot(); }
    std::shared_ptr<Project> createProject(const std::shared_ptr<Project> &in, const QString &name) {
        return m_controller.createProject(in, name);
    }
    std::shared_ptr<Project> getOrCreateProject(const QString &name) { return m_controller.getOrCreateProject(name); }
    // The folder of the "Notes" row.
    std::shared_ptr<Project> getNotesProject() const;

    // --- Folder encryption (SidebarController) ---
    void toggleFolderLock(QAction *sender) { m_controller.toggleFolderLock(sender); }
    void removeFolderEncryption(QAction *sender) { m_controller.removeFolderEncryption(sender); }
    void encrypt(const QList<std::shared_ptr<Project>> &projects, const QString &password) {
        m_controller.encrypt(projects, password);
    }
    void decrypt(const QList<std::shared_ptr<Project>> &projects, const QString &password) {
        m_controller.decrypt(projects, password);
    }
    void lock(const QList<std::shared_ptr<Project>> &projects) { m_controller.lock(projects); }
    void unlock(const QList<std::shared_ptr<Project>> &projects, const QString &password,
                const std::optional<QString> &action) {
        m_controller.unlock(projects, password, action);
    }

    // What dragging the row carries: a folder row its path, while no tag row is selected;
    // none for every other row.
    std::unique_ptr<QMimeData> pasteboardWriter(const QModelIndex &index) const;

    // The context menu "folderPopup"; its items are enabled and titled each time it opens.
    QMenu *folderMenu() const { return m_folderMenu; }

    // What the right arrow does on a row: open it (the view's own handling), run the folder
    // lock command, or go on to the note list.
    enum class RightArrow { Expand, ToggleLock, NoteList };
    static RightArrow rightArrow(const std::optional<SidebarEntry> &entry, bool isExpanded);

    void keyboardSearch(const QString &search) override;

protected:
    bool event(QEvent *event) override;
    // A click beside the rows selects nothing; the selection model keeps the tag rule.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index, const QEvent *event = nullptr) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void buildFolderMenu();
    // The top-level index of the first separator of that name.
    std::optional<int> separatorPosition(const QString &name) const;
    void expansionChanged(const QModelIndex &index, bool expanded);
    void selectAlone(const QModelIndex &index);
    // The selection against the one of the last change; each stores the new one.
    bool isChangedSidebarItemsState();
    bool isChangedProjectsState();
    bool isChangedTagsState();
    // The row below or above `from` (the first row when `from` is invalid and going down),
    // stepping over a separator onto a system row.
    void selectAcross(const QModelIndex &from, bool down);
    // Over the disclosure triangle of a row that has one.
    bool isOnDisclosure(const QModelIndex &index, const QPoint &point) const;

    void removeTopLevelTag(const QString &name);
    // The scope's tags and every path above them: what a prune keeps.
    QSet<QString> tagsInUse() const;
    void removeTags(const QStringList &tags, const QSet<QString> &inUse);
    void remove(const QString &tagName, const QSet<QString> &inUse);
    void rebuildTagRows(const CollectedTags *collected = nullptr);
    // Adds the tag rows of these full names to the selection again; `last` stays the last
    // selected row, else the last tag found becomes it. False when some are gone.
    bool reselectTags(const QStringList &names, const QModelIndex &last);
    // A selection change that row changes caused.
    void rowsChangedSelection();
    // The row's number from the top as the outline shows it; -1 when it is not shown.
    int visualRow(const QModelIndex &index) const;

    SidebarController m_controller;
    SidebarModel &m_model;
    SidebarSelectionModel *m_selection = nullptr;
    SidebarCellView *m_cells = nullptr;
    QMenu *m_folderMenu = nullptr;
    bool m_restoringExpansion = false;
    // The rows are being rebuilt; their selection comes back without a change.
    bool m_reloading = false;
    int m_updateDepth = 0;
    bool m_selectionChangedInUpdate = false;
    bool m_handlingSelection = false;
    std::optional<QList<std::shared_ptr<SidebarItem>>> m_previousItems;
    std::optional<QList<std::shared_ptr<Project>>> m_previousProjects;
    std::optional<QStringList> m_previousTags;
};
