#pragma once

#include "app/View/SidebarModel.h"
#include "core/Business/SidebarEntry.h"
#include "core/Business/SidebarItemType.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTreeView>

#include <memory>
#include <optional>

class Project;
class QAction;
class QMenu;
class QMimeData;
class SidebarCellView;
class Storage;
class ViewController;

// The sidebar of the main window: system rows, separators, the folder tree and the tag tree
// in one outline over SidebarModel. Expanding or collapsing a row saves the folders' expansion.
class SidebarOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit SidebarOutlineView(QWidget *parent = nullptr);

    QPointer<ViewController> viewDelegate;
    Storage &storage;
    // From the sidebar's creation until its first selection change.
    bool isFirstLaunch = true;

    SidebarModel &sidebarModel() { return m_model; }
    const SidebarModel &sidebarModel() const { return m_model; }
    SidebarCellView &cellView() const { return *m_cells; }
    // The top-level rows; none until the sidebar is set up.
    const std::optional<QList<SidebarEntry>> &sidebarItems() const { return m_model.sidebarItems(); }
    // Replaces every row; nothing is expanded afterwards.
    void setSidebarItems(std::optional<QList<SidebarEntry>> items);
    // Expands the rows of the folders marked expanded, without saving the state again.
    void expandFolders();

    // The folders and tags the selection stands for; absent when it stands for none.
    std::optional<QList<std::shared_ptr<Project>>> getSidebarProjects() const;
    // The full names of the selected tag rows, in row order.
    std::optional<QStringList> getSidebarTags() const;
    // The kind of each top-level row (absent for rows that are no system row); absent while the
    // sidebar has no list.
    std::optional<QList<std::optional<SidebarItemType>>> topLevelItemTypes() const;
    // The kinds of the selected system rows, in row order.
    QList<SidebarItemType> selectedItemTypes() const;
    // The selected rows from top to bottom.
    QModelIndexList selectedRowsInOrder() const;

    void insertRows(const QList<std::shared_ptr<Project>> &projects);
    void removeRows(const QList<std::shared_ptr<Project>> &projects, bool animatedNotes);
    void loadAllTags();

    // Encrypts, locks or unlocks the selected folder.
    void toggleFolderLock(QAction *sender);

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
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void buildFolderMenu();
    void expansionChanged(const QModelIndex &index, bool expanded);
    // The row a key acts on: the current row when it is selected, else the first selected one.
    QModelIndex selectedRow() const;
    void selectAlone(const QModelIndex &index);
    // Over the disclosure triangle of a row that has one.
    bool isOnDisclosure(const QModelIndex &index, const QPoint &point) const;

    SidebarModel m_model;
    SidebarCellView *m_cells = nullptr;
    QMenu *m_folderMenu = nullptr;
    bool m_restoringExpansion = false;
};
