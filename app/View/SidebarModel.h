#pragma once

#include "core/Business/SidebarEntry.h"
#include "core/Business/SidebarItemType.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>

#include <functional>

#include <memory>
#include <optional>

class Note;
class Project;
class QRTag;
class SidebarHost;
class SidebarItem;

// The sidebar's rows as a tree: the top-level entries, below a folder its child folders, below
// a tag its child tags. The model keeps only the top-level list; an index points at the entry
// itself, so whoever changes a folder's or a tag's children tells the model around the change.
// Main thread only.
class SidebarModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        // The kind the row's cell shows, as its number (SidebarItemType).
        TypeRole = Qt::UserRole + 1,
    };

    explicit SidebarModel(QObject *parent = nullptr);

    // The window the rows are shown in, asked anew by each drop; none without one.
    std::function<SidebarHost *()> host;

    // None until the sidebar is set up.
    const std::optional<QList<SidebarEntry>> &sidebarItems() const { return m_items; }
    // Replaces every row.
    void setSidebarItems(std::optional<QList<SidebarEntry>> items);

    // The entry of a row; none for an invalid index.
    std::optional<SidebarEntry> entry(const QModelIndex &index) const;
    std::shared_ptr<SidebarItem> item(const QModelIndex &index) const;
    std::shared_ptr<Project> project(const QModelIndex &index) const;
    std::shared_ptr<QRTag> tag(const QModelIndex &index) const;
    // The row of that very entry; invalid when the tree does not hold it.
    QModelIndex indexOf(const SidebarEntry &entry) const;
    QModelIndex indexOf(const Project &project) const;
    QModelIndex indexOf(const QRTag &tag) const;
    // Redraws the row, for example after its folder was locked or unlocked.
    void reloadItem(const QModelIndex &index);

    // --- Row changes: the entries and the rows change together ---
    // Nothing without a top-level list.
    void insertTopLevel(int row, const SidebarEntry &entry);
    void removeTopLevel(int row);
    // A folder's child rows: the library's child list as it stood when the rows first showed
    // it, then changed only through these calls, so that the library may relink its tree (on
    // any thread) without the rows changing under the view.
    const QList<std::shared_ptr<Project>> &folderChildren(const Project &folder) const;
    void insertFolderChild(const std::shared_ptr<Project> &parent, int row, const std::shared_ptr<Project> &child);
    // `row` must be one of the parent's child rows.
    void removeFolderChild(const std::shared_ptr<Project> &parent, int row);
    // Redraws the folder's row and its child rows.
    void reloadFolder(const Project &folder);
    // Adds the path below `parent` as QRTag::addChild() does, with the same completion.
    void addTagChild(const std::shared_ptr<QRTag> &parent, const QString &path,
                     const std::function<void(const std::shared_ptr<QRTag> &, bool, int)> &completion);
    // `row` must be one of the parent's children.
    void removeTagChild(const std::shared_ptr<QRTag> &parent, int row);

    // Rules of the rows.
    static bool isSelectable(const SidebarEntry &entry);
    static bool isExpandable(const SidebarEntry &entry);
    static int rowHeight(const SidebarEntry &entry);
    static bool isSeparator(const SidebarEntry &entry);
    // `a` comes before `b` from the top of the outline down.
    static bool precedes(const QModelIndex &a, const QModelIndex &b);
    // The indexes in that order.
    static QModelIndexList inOrder(QModelIndexList indexes);
    // The text the row shows: a folder's label, a tag's own name (not its path), nothing for
    // a separator.
    static QString label(const SidebarEntry &entry);
    // The kind the row's cell shows; an encrypted folder's tells whether it is locked.
    static SidebarItemType cellType(const SidebarEntry &entry);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A folder row drags its path; the sidebar takes dropped files, notes and folders.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // --- Drops of notes and outside files (SidebarModelDrop.cpp) ---
    // The folder a row stands for: a folder row itself, a system row's folder, the default
    // folder for "Inbox"; none otherwise.
    static std::shared_ptr<Project> targetFolder(const std::optional<SidebarEntry> &entry);
    // Library notes dropped on a folder other than the trash go to the main window's move
    // request, which guards encryption and locked folders.
    void moveNotes(const QList<std::shared_ptr<Note>> &notes, const std::shared_ptr<Project> &folder);

    // --- Folder rows reordered among their siblings (SidebarModelReorder.cpp) ---
    // The row moves to `to`, counted as if it had left `from` already; announced as a move.
    void moveTopLevel(int from, int to);
    void moveFolderChild(const std::shared_ptr<Project> &parent, int from, int to);
    // The folder a folder payload names; none when no registered folder has that path.
    static std::shared_ptr<Project> draggedFolder(const QMimeData &data);
    bool canDropFolder(const Project &folder, int row, const QModelIndex &parent) const;
    // Moves the row and stores the new order of its group in the folders' settings.
    bool dropFolder(const std::shared_ptr<Project> &folder, int row, const QModelIndex &parent);

private:
    // An index carries its entry's address with the entry's kind in the low bits.
    enum class Kind : quintptr { Item = 1, Folder = 2, Tag = 3 };
    static constexpr quintptr kindBits = 3;

    static quintptr idOf(const SidebarEntry &entry);
    static Kind kindOf(const QModelIndex &index);
    static void *addressOf(const QModelIndex &index);

    std::optional<int> topLevelRow(quintptr id) const;
    QModelIndex indexOfId(quintptr id) const;
    // The index of a folder or tag from its own place among its parent's children.
    QModelIndex nestedIndex(quintptr id) const;

    std::optional<QList<SidebarEntry>> m_items;
    struct ShownChildren {
        std::weak_ptr<Project> owner;
        QList<std::shared_ptr<Project>> rows;
    };
    mutable QHash<const Project *, ShownChildren> m_children;
};
