// Folder rows dragged to a new place among their siblings.
#include "app/View/SidebarModel.h"

#include "core/Business/Project.h"
#include "core/Business/SidebarDropRules.h"
#include "core/Business/Storage.h"
#include "core/Extensions/PasteboardType.h"

#include <QMimeData>

#include <algorithm>

// Equal or out-of-range places are ignored, which also keeps beginMoveRows() from being given a
// move it rejects.
void SidebarModel::moveTopLevel(int from, int to) {
    if (!m_items || from == to || from < 0 || to < 0 || from >= m_items->size() || to >= m_items->size())
        return;
    // Qt counts the destination in the old order, before the row has left.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // QList::move() takes the final place. Moving 1 to 3 in A B C D announces destination 4 and
    // gives A C D B.
    m_items->move(from, to);
    endMoveRows();
}

// `parent` must not be null. The bounds are those of the shown rows, not of the library's own
// child list.
void SidebarModel::moveFolderChild(const std::shared_ptr<Project> &parent, int from, int to) {
    const qsizetype count = folderChildren(*parent).size();
    if (from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    const QModelIndex above = indexOf(*parent);
    // A parent without a row has nothing to announce, yet its kept list is still reordered.
    if (above.isValid())
        beginMoveRows(above, from, from, above, to > from ? to + 1 : to);
    m_children[parent.get()].rows.move(from, to);
    if (above.isValid())
        endMoveRows();
}

// A missing payload reads as empty data and so gives none.
std::shared_ptr<Project> SidebarModel::draggedFolder(const QMimeData &data) {
    const QString path = QString::fromUtf8(data.data(PasteboardType::project));
    if (path.isEmpty())
        return nullptr;
    return Storage::shared().getProjectBy(QUrl::fromLocalFile(path));
}

// A nested folder is judged against its parent's shown rows, a top-level one against the top-level
// list; the parent is dereferenced only in the nested case.
bool SidebarModel::canDropFolder(const Project &folder, int row, const QModelIndex &parent) const {
    const std::shared_ptr<Project> above = folder.parent.lock();
    const QList<std::shared_ptr<Project>> children =
        SidebarDropRules::isNested(folder) ? folderChildren(*above) : QList<std::shared_ptr<Project>>();
    return SidebarDropRules::isAllowedDropIndex(folder, entry(parent), row, m_items, children);
}

bool SidebarModel::dropFolder(const std::shared_ptr<Project> &folder, int row, const QModelIndex &parent) {
    if (!folder || !m_items || !canDropFolder(*folder, row, parent))
        return false;
    if (SidebarDropRules::isNested(*folder)) {
        const std::shared_ptr<Project> above = folder->parent.lock();
        const auto from = SidebarDropRules::currentIndex(*folder, *m_items, folderChildren(*above));
        if (!from)
            return false;
        // `row` is a gap in the old order, while the move wants the place after the row has left:
        // row 1 dropped in the gap before row 3 lands at 2.
        const int to = SidebarDropRules::landingIndex(*from, row);
        moveFolderChild(above, *from, to);
        // The order the rows show is the one stored; the library's tree takes it too, so a
        // rebuild shows the same order before any restart.
        const QList<std::shared_ptr<Project>> order = folderChildren(*above);
        {
            const auto tree = above->storage.lockFolderTree();
            // A child without a shown row ranks after all shown ones, at 3 when three are shown,
            // and the stable sort keeps such children in their present order. The inner scope
            // releases the tree lock before the settings are written.
            std::stable_sort(above->child.begin(), above->child.end(), [&](const auto &a, const auto &b) {
                const auto place = [&](const auto &child) {
                    const qsizetype at = order.indexOf(child);
                    return at < 0 ? order.size() : at;
                };
                return place(a) < place(b);
            });
        }
        SidebarDropRules::saveOrderFor(order);
        return true;
    }
    const auto from = SidebarDropRules::currentIndex(*folder, *m_items, {});
    if (!from)
        return false;
    moveTopLevel(*from, SidebarDropRules::landingIndex(*from, row));
    // Must follow the move, since the order to store is read from the changed list.
    SidebarDropRules::saveOrderFor(SidebarDropRules::topLevelOrder(*folder, *m_items));
    return true;
}
