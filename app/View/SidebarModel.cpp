/*
 * Presents the top-level entries, the folders' children and the tags' children as one tree with a
 * single column. An index's internal id is its entry's address with the entry's kind in the low
 * bits, and entries, parents and rows are worked out from that id on demand. Folder children come
 * from a cached copy, which a reset drops and the insert and remove calls edit, while tag children
 * are read straight from the tag nodes. Because ids are bare addresses, a folder or tag has to
 * stay alive for as long as an index naming it is used.
 */
#include "app/View/SidebarModel.h"

#include "core/Business/Project.h"
#include "core/Business/QRTag.h"
#include "core/Business/SidebarItem.h"
#include "core/Business/Storage.h"
#include "core/Business/UnsharedCopy.h"
#include "core/Extensions/Overloaded.h"
#include "core/Extensions/PasteboardType.h"

#include <QMimeData>

#include <algorithm>
#include <vector>

namespace {

// A folder's child folders as the library links them now; the registry relinks the tree on its
// own thread.
QList<std::shared_ptr<Project>> libraryChildren(const Project &folder) {
    // Held until the return value has been built, so the whole copy is taken under the lock.
    const auto tree = folder.storage.lockFolderTree();
    return unsharedCopy(folder.child);
}

} // namespace

// An alignment of at least 4 keeps the two lowest address bits zero. Without that, adding the kind
// would alter the address itself and addressOf could not get it back by masking.
static_assert(alignof(SidebarItem) > 3 && alignof(Project) > 3 && alignof(QRTag) > 3,
              "the kind of an entry is kept in the low bits of its address");

SidebarModel::SidebarModel(QObject *parent) : QAbstractItemModel(parent) {}

// No list and an empty list both show no rows, but insertTopLevel and removeTopLevel do nothing
// when there is no list. The cached children are dropped inside the reset, so each folder's are
// copied afresh when next asked for.
void SidebarModel::setSidebarItems(std::optional<QList<SidebarEntry>> items) {
    beginResetModel();
    m_items = std::move(items);
    m_children.clear();
    endResetModel();
}

const QList<std::shared_ptr<Project>> &SidebarModel::folderChildren(const Project &folder) const {
    auto found = m_children.find(&folder);
    // The cache is keyed by address, and a new folder may be given the address of a deleted one.
    // An expired owner marks such a leftover entry, which is then replaced. The returned reference
    // points into the hash and a later insertion can invalidate it, so callers that go on working
    // with the rows copy the list.
    if (found == m_children.end() || found->owner.expired())
        found = m_children.insert(&folder, {const_cast<Project &>(folder).weak_from_this(), libraryChildren(folder)});
    return found->rows;
}

void SidebarModel::insertFolderChild(const std::shared_ptr<Project> &parent, int row,
                                     const std::shared_ptr<Project> &child) {
    const QModelIndex above = indexOf(*parent);
    // Called for its effect: it makes sure a current list is cached. Otherwise the lookup below
    // could create an entry with no owner and no rows, and inserting at any row but 0 would be out
    // of range.
    folderChildren(*parent);
    // A parent that is not shown has its cached list changed without any signal, since views know
    // no index to attach the row to.
    if (above.isValid())
        beginInsertRows(above, row, row);
    m_children[parent.get()].rows.insert(row, child);
    if (above.isValid())
        endInsertRows();
}

void SidebarModel::removeFolderChild(const std::shared_ptr<Project> &parent, int row) {
    const QModelIndex above = indexOf(*parent);
    folderChildren(*parent);
    if (above.isValid())
        beginRemoveRows(above, row, row);
    // The local pointer keeps the removed folder alive until endRemoveRows is done. Its own cached
    // children are dropped too, so they are copied anew if it is shown again.
    const std::shared_ptr<Project> gone = m_children[parent.get()].rows.takeAt(row);
    m_children.remove(gone.get());
    if (above.isValid())
        endRemoveRows();
}

void SidebarModel::reloadFolder(const Project &folder) {
    const QModelIndex index = indexOf(folder);
    if (!index.isValid())
        return;
    emit dataChanged(index, index);
    // Covers the direct children as one range, rows 0 to 2 for a folder with three. Rows deeper
    // down are not announced.
    if (const int rows = rowCount(index); rows > 0)
        emit dataChanged(this->index(0, 0, index), this->index(rows - 1, 0, index));
}

// The id depends on the object and its kind, not on its row, so it stays the same when rows shift.
// Any pointer to the same object gives the same id, which is how topLevelRow finds an entry.
quintptr SidebarModel::idOf(const SidebarEntry &entry) {
    return std::visit(Overloaded{
                          [](const std::shared_ptr<SidebarItem> &item) {
                              return reinterpret_cast<quintptr>(item.get()) | quintptr(Kind::Item);
                          },
                          [](const std::shared_ptr<Project> &project) {
                              return reinterpret_cast<quintptr>(project.get()) | quintptr(Kind::Folder);
                          },
                          [](const std::shared_ptr<QRTag> &tag) {
                              return reinterpret_cast<quintptr>(tag.get()) | quintptr(Kind::Tag);
                          },
                      },
                      entry);
}

SidebarModel::Kind SidebarModel::kindOf(const QModelIndex &index) {
    return Kind(index.internalId() & kindBits);
}

void *SidebarModel::addressOf(const QModelIndex &index) {
    return reinterpret_cast<void *>(index.internalId() & ~kindBits);
}

std::optional<int> SidebarModel::topLevelRow(quintptr id) const {
    if (!m_items)
        return std::nullopt;
    for (qsizetype row = 0; row < m_items->size(); ++row) {
        if (idOf(m_items->at(row)) == id)
            return int(row);
    }
    return std::nullopt;
}

QModelIndex SidebarModel::indexOfId(quintptr id) const {
    // The top level is tried first, so a folder that is listed there and also has a parent in the
    // library gets its top-level row.
    if (const auto row = topLevelRow(id))
        return createIndex(*row, 0, id);
    return nestedIndex(id);
}

// Finds the row by asking the node for its parent and then looking for the node among that
// parent's children. A valid result does not prove that the parent itself is shown; indexOf checks
// that.
QModelIndex SidebarModel::nestedIndex(quintptr id) const {
    const void *address = reinterpret_cast<const void *>(id & ~kindBits);
    switch (Kind(id & kindBits)) {
    case Kind::Folder: {
        const auto *folder = static_cast<const Project *>(address);
        const std::shared_ptr<Project> above = folder->parent;
        if (!above)
            return {};
        const auto siblings = folderChildren(*above);
        for (qsizetype row = 0; row < siblings.size(); ++row) {
            if (siblings.at(row).get() == folder)
                return createIndex(int(row), 0, id);
        }
        return {};
    }
    case Kind::Tag: {
        const auto *tag = static_cast<const QRTag *>(address);
        const std::shared_ptr<QRTag> above = tag->getParent();
        const auto row = above ? above->indexOf(*tag) : std::nullopt;
        return row ? createIndex(*row, 0, id) : QModelIndex();
    }
    case Kind::Item:
        break;
    }
    return {};
}

std::optional<SidebarEntry> SidebarModel::entry(const QModelIndex &index) const {
    if (!index.isValid() || index.model() != this)
        return std::nullopt;
    switch (kindOf(index)) {
    case Kind::Item:
        // Items are looked up in the list, so one that has left it gives none. Folders and tags
        // instead hand out an owning pointer from the object at the address, which must still
        // exist.
        if (const auto row = topLevelRow(index.internalId()))
            return m_items->at(*row);
        return std::nullopt;
    case Kind::Folder:
        return static_cast<Project *>(addressOf(index))->shared_from_this();
    case Kind::Tag:
        return static_cast<QRTag *>(addressOf(index))->shared_from_this();
    }
    return std::nullopt;
}

std::shared_ptr<SidebarItem> SidebarModel::item(const QModelIndex &index) const {
    const auto found = entry(index);
    return found && std::holds_alternative<std::shared_ptr<SidebarItem>>(*found)
               ? std::get<std::shared_ptr<SidebarItem>>(*found)
               : nullptr;
}

std::shared_ptr<Project> SidebarModel::project(const QModelIndex &index) const {
    if (!index.isValid() || index.model() != this || kindOf(index) != Kind::Folder)
        return nullptr;
    return static_cast<Project *>(addressOf(index))->shared_from_this();
}

std::shared_ptr<QRTag> SidebarModel::tag(const QModelIndex &index) const {
    if (!index.isValid() || index.model() != this || kindOf(index) != Kind::Tag)
        return nullptr;
    return static_cast<QRTag *>(addressOf(index))->shared_from_this();
}

QModelIndex SidebarModel::indexOf(const SidebarEntry &wanted) const {
    // A row exists only when the chain of parents reaches the top level.
    QModelIndex found = indexOfId(idOf(wanted));
    // With Work at the top level, 2024 inside it and March inside that, the climb goes March,
    // 2024, Work and returns March's index. If Work is not listed and has no parent, the climb
    // ends there and March counts as not shown.
    for (QModelIndex above = found; above.isValid(); above = parent(above)) {
        if (topLevelRow(above.internalId()))
            return found;
    }
    return {};
}

QModelIndex SidebarModel::indexOf(const Project &folder) const {
    // Entries hold pointers to non-const objects, hence the cast. The folder must already be owned
    // by a shared pointer, or shared_from_this throws.
    return indexOf(const_cast<Project &>(folder).shared_from_this());
}

QModelIndex SidebarModel::indexOf(const QRTag &node) const {
    return indexOf(const_cast<QRTag &>(node).shared_from_this());
}

void SidebarModel::reloadItem(const QModelIndex &index) {
    if (index.isValid())
        emit dataChanged(index, index);
}

void SidebarModel::insertTopLevel(int row, const SidebarEntry &entry) {
    if (!m_items)
        return;
    // The row may run from 0 to the current size, where the size itself appends.
    beginInsertRows({}, row, row);
    m_items->insert(row, entry);
    endInsertRows();
}

void SidebarModel::removeTopLevel(int row) {
    if (!m_items)
        return;
    beginRemoveRows({}, row, row);
    m_items->removeAt(row);
    endRemoveRows();
}

void SidebarModel::addTagChild(const std::shared_ptr<QRTag> &parent, const QString &path,
                               const std::function<void(const std::shared_ptr<QRTag> &, bool, int)> &completion) {
    const QModelIndex above = indexOf(*parent);
    // A node the rows do not show changes alone.
    if (!above.isValid() || parent->get(path)) {
        // A path that the parent already finds also takes this way, and no new row is announced
        // for it.
        parent->addChild(path, completion);
        return;
    }
    // The node is made and placed by hand because beginInsertRows needs the row number before the
    // child list changes.
    const std::shared_ptr<QRTag> made = QRTag::make(path, parent);
    const int at = parent->getChildPosition(*made);
    beginInsertRows(above, at, at);
    parent->child.insert(at, made);
    endInsertRows();
    // Called after endInsertRows, so the new node's index can already be looked up from inside the
    // completion.
    if (completion)
        completion(made, false, at);
}

void SidebarModel::removeTagChild(const std::shared_ptr<QRTag> &parent, int row) {
    // The parent's index is found before the child list changes, and the removal is announced only
    // if that parent is shown.
    const QModelIndex above = indexOf(*parent);
    if (above.isValid())
        beginRemoveRows(above, row, row);
    parent->remove(row);
    if (above.isValid())
        endRemoveRows();
}

bool SidebarModel::isSeparator(const SidebarEntry &entry) {
    const auto *item = std::get_if<std::shared_ptr<SidebarItem>>(&entry);
    return item && (*item)->type == SidebarItemType::Separator;
}

namespace {

// The rows from the top of the tree down to `index`.
QList<int> pathOf(QModelIndex index) {
    QList<int> rows;
    for (; index.isValid(); index = index.parent())
        rows.prepend(index.row());
    return rows;
}

} // namespace

bool SidebarModel::precedes(const QModelIndex &a, const QModelIndex &b) {
    // Paths compare number by number, and a path that begins another comes first: [1], [1, 0], [1,
    // 2], [2]. A parent therefore precedes its children, and an invalid index, whose path is
    // empty, precedes every valid one.
    return pathOf(a) < pathOf(b);
}

QModelIndexList SidebarModel::inOrder(QModelIndexList indexes) {
    // Each path is worked out once and kept beside its index, instead of being climbed again at
    // every comparison. The sort looks at the path alone, since QModelIndex's own ordering goes by
    // row number first and would mix the levels.
    std::vector<std::pair<QList<int>, QModelIndex>> keyed;
    keyed.reserve(size_t(indexes.size()));
    for (const QModelIndex &index : indexes)
        keyed.emplace_back(pathOf(index), index);
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    indexes.clear();
    for (const auto &pair : keyed)
        indexes.append(pair.second);
    return indexes;
}

bool SidebarModel::isSelectable(const SidebarEntry &entry) {
    if (const auto *item = std::get_if<std::shared_ptr<SidebarItem>>(&entry))
        return (*item)->isSelectable();
    return true;
}

bool SidebarModel::isExpandable(const SidebarEntry &entry) {
    return std::visit(Overloaded{
                          [](const std::shared_ptr<SidebarItem> &) { return false; },
                          [](const std::shared_ptr<Project> &project) { return project->isExpandable(); },
                          [](const std::shared_ptr<QRTag> &tag) { return tag->isExpandable(); },
                      },
                      entry);
}

QString SidebarModel::label(const SidebarEntry &entry) {
    return std::visit(Overloaded{
                          [](const std::shared_ptr<SidebarItem> &item) {
                              return item->type == SidebarItemType::Separator ? QString() : item->name;
                          },
                          [](const std::shared_ptr<Project> &project) { return project->label; },
                          [](const std::shared_ptr<QRTag> &tag) { return tag->getName(); },
                      },
                      entry);
}

SidebarItemType SidebarModel::cellType(const SidebarEntry &entry) {
    return std::visit(Overloaded{
                          [](const std::shared_ptr<SidebarItem> &item) { return item->type; },
                          [](const std::shared_ptr<Project> &project) {
                              // The lock state is asked only of encrypted folders; any other
                              // folder is a plain one.
                              if (!project->isEncrypted)
                                  return SidebarItemType::Project;
                              return project->isLocked() ? SidebarItemType::ProjectEncryptedLocked
                                                         : SidebarItemType::ProjectEncryptedUnlocked;
                          },
                          [](const std::shared_ptr<QRTag> &) { return SidebarItemType::Tag; },
                      },
                      entry);
}

int SidebarModel::rowHeight(const SidebarEntry &entry) {
    if (const auto *item = std::get_if<std::shared_ptr<SidebarItem>>(&entry)) {
        if ((*item)->type == SidebarItemType::Separator)
            return 15;
        // A heading's label is drawn at the bottom of its row, so the added height becomes blank
        // room above it.
        if ((*item)->type == SidebarItemType::Header)
            return 50;
    }
    return 25;
}

QModelIndex SidebarModel::index(int row, int column, const QModelIndex &parent) const {
    if (row < 0 || column != 0)
        return {};
    if (!parent.isValid()) {
        if (!m_items || row >= m_items->size())
            return {};
        return createIndex(row, 0, idOf(m_items->at(row)));
    }
    // An index of another model has to be refused before its id is read, because that id would be
    // taken for an address here.
    if (parent.model() != this || parent.column() != 0)
        return {};
    switch (kindOf(parent)) {
    case Kind::Folder: {
        const auto siblings = folderChildren(*static_cast<const Project *>(addressOf(parent)));
        if (row >= siblings.size())
            return {};
        return createIndex(row, 0, idOf(siblings.at(row)));
    }
    case Kind::Tag: {
        const auto *tag = static_cast<const QRTag *>(addressOf(parent));
        if (row >= tag->child.size())
            return {};
        return createIndex(row, 0, idOf(tag->child.at(row)));
    }
    case Kind::Item:
        break;
    }
    return {};
}

QModelIndex SidebarModel::parent(const QModelIndex &child) const {
    // Being listed at the top level outweighs the node's own parent: such a folder or tag is a
    // root here. This has to agree with indexOfId, or one node would have two places in the tree.
    if (!child.isValid() || child.model() != this || topLevelRow(child.internalId()))
        return {};
    switch (kindOf(child)) {
    case Kind::Folder: {
        const std::shared_ptr<Project> above = static_cast<const Project *>(addressOf(child))->parent;
        // Uses indexOfId and not indexOf, which itself climbs through this method and would repeat
        // the climb at each level.
        return above ? indexOfId(idOf(above)) : QModelIndex();
    }
    case Kind::Tag: {
        const std::shared_ptr<QRTag> above = static_cast<const QRTag *>(addressOf(child))->getParent();
        return above ? indexOfId(idOf(above)) : QModelIndex();
    }
    case Kind::Item:
        break;
    }
    return {};
}

int SidebarModel::rowCount(const QModelIndex &parent) const {
    if (!parent.isValid())
        return m_items ? int(m_items->size()) : 0;
    if (parent.model() != this || parent.column() != 0)
        return 0;
    switch (kindOf(parent)) {
    case Kind::Folder:
        // The first count asked of a folder copies its children into the cache, and index() then
        // answers from the same copy, so the two agree even if the library relinks the tree in
        // between.
        return int(folderChildren(*static_cast<const Project *>(addressOf(parent))).size());
    case Kind::Tag:
        return int(static_cast<const QRTag *>(addressOf(parent))->child.size());
    case Kind::Item:
        break;
    }
    return 0;
}

int SidebarModel::columnCount(const QModelIndex &) const {
    return 1;
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const {
    const auto found = entry(index);
    if (!found)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return label(*found);
    case TypeRole:
        return int(cellType(*found));
    // Icons have no role here; the delegate picks them from the entry.
    default:
        return {};
    }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex &index) const {
    const auto found = entry(index);
    // The invalid index stands for the empty area of the view, which thus accepts drops too.
    if (!found)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    if (isSelectable(*found))
        result |= Qt::ItemIsSelectable;
    // Folders alone are editable and draggable, which matches the delegate's editor and mimeData.
    if (std::holds_alternative<std::shared_ptr<Project>>(*found))
        result |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    return result;
}

QStringList SidebarModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list"), PasteboardType::note, PasteboardType::project};
}

QMimeData *SidebarModel::mimeData(const QModelIndexList &indexes) const {
    for (const QModelIndex &index : indexes) {
        // The first folder among the indexes is the one carried, as its local path in UTF-8. The
        // caller takes ownership of the data, and null, when there is no folder, makes the view
        // start no drag.
        if (const auto folder = project(index)) {
            auto *data = new QMimeData;
            data->setData(PasteboardType::project, folder->url.toLocalFile().toUtf8());
            return data;
        }
    }
    return nullptr;
}

Qt::DropActions SidebarModel::supportedDragActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

Qt::DropActions SidebarModel::supportedDropActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

