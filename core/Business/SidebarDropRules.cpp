/*
 * Decides what a drag over the sidebar may do, without keeping any state: the rows and folders
 * come in as arguments. Notes and outside files go through forItems. For a folder being reordered,
 * isAllowedDropIndex accepts or refuses the gap, landingIndex turns the gap into a final place,
 * and topLevelOrder and saveOrderFor turn row order into stored priorities. Which folders may
 * change places rests on areOrderSiblings and isNested.
 */
#include "core/Business/SidebarDropRules.h"

#include "core/Business/Project.h"
#include "core/Business/SidebarItem.h"

namespace SidebarDropRules {

Operation forItems(const Drag &drag, const std::optional<SidebarEntry> &target, int childIndex) {
    // Notes only land on a row, never between rows.
    if (drag.notePayload && childIndex >= 0)
        return Operation::none;
    if (!target)
        return Operation::none;
    const bool notes = drag.libraryNotes;
    if (std::holds_alternative<std::shared_ptr<Project>>(*target))
        return notes ? Operation::move : Operation::copy;
    if (std::holds_alternative<std::shared_ptr<QRTag>>(*target))
        // Only library notes can take a tag; outside files have nothing to gain from one.
        return notes ? Operation::copy : Operation::none;
    // The folder and tag alternatives have returned by now, so this get finds a SidebarItem.
    const auto &item = std::get<std::shared_ptr<SidebarItem>>(*target);
    if (!item)
        return Operation::none;
    // A row that holds a folder is decided here whatever its type; the type checks below only
    // matter for rows without one.
    if (item->project)
        return notes ? Operation::move : Operation::copy;
    if (item->type == SidebarItemType::Trash)
        return notes ? Operation::move : Operation::none;
    if (item->type == SidebarItemType::Inbox)
        return Operation::move;
    return Operation::none;
}

namespace {

std::shared_ptr<Project> folderOf(const SidebarEntry &entry) {
    const auto *folder = std::get_if<std::shared_ptr<Project>>(&entry);
    return folder ? *folder : nullptr;
}

// The row is a folder sharing the dragged folder's order.
bool isSiblingRow(const QList<SidebarEntry> &rows, int at, const Project &folder) {
    // Callers pass neighbours of a gap, so an index of -1 or one past the end is normal and means
    // no sibling there.
    if (at < 0 || at >= rows.size())
        return false;
    const auto row = folderOf(rows.at(at));
    return row && areOrderSiblings(folder, *row);
}

} // namespace

bool areOrderSiblings(const Project &a, const Project &b) {
    const std::shared_ptr<Project> above = a.parent.lock();
    const std::shared_ptr<Project> other = b.parent.lock();
    if (above == other)
        return true;
    // Covers a bookmark next to a child of the default folder, in either argument order, so the
    // answer is the same for (a, b) and (b, a). Two folders without a parent have already matched
    // above, as both locks give null.
    return (a.isBookmark && other && other->isDefault) || (above && above->isDefault && b.isBookmark);
}

bool isNested(const Project &folder) {
    const std::shared_ptr<Project> above = folder.parent.lock();
    return above && !above->isDefault;
}

std::optional<int> currentIndex(const Project &folder, const QList<SidebarEntry> &rows,
                                const QList<std::shared_ptr<Project>> &children) {
    // The two results count differently: a nested folder's index is among its parent's children, a
    // top-level one's is among all rows, system rows and separators included.
    if (isNested(folder)) {
        for (qsizetype at = 0; at < children.size(); ++at)
            if (children.at(at).get() == &folder)
                return int(at);
        return std::nullopt;
    }
    for (qsizetype at = 0; at < rows.size(); ++at)
        if (folderOf(rows.at(at)).get() == &folder)
            return int(at);
    return std::nullopt;
}

bool isAllowedDropIndex(const Project &src, const std::optional<SidebarEntry> &target, int dstIndex,
                        const std::optional<QList<SidebarEntry>> &rows,
                        const QList<std::shared_ptr<Project>> &children) {
    if (!rows || dstIndex < 0)
        return false;
    const std::shared_ptr<Project> dst = target ? folderOf(*target) : nullptr;
    // A nested folder must be dropped on its own parent, a top-level folder on no row at all;
    // anything else would change the parent, not just the order.
    if (isNested(src)) {
        if (!dst || dst != src.parent.lock())
            return false;
    } else if (target) {
        return false;
    }
    const std::optional<int> from = currentIndex(src, *rows, children);
    // The gaps on both sides of the folder leave it where it is: from place 3, gaps 3 and 4 change
    // nothing.
    if (!from || dstIndex == *from || dstIndex == *from + 1)
        return false;
    if (isNested(src))
        return true;
    // At the top level the neighbours decide: a gap next to a row of the same group.
    if (isSiblingRow(*rows, dstIndex - 1, src))
        return true;
    if (dstIndex < rows->size() && !folderOf(rows->at(dstIndex)))
        return false;
    return isSiblingRow(*rows, dstIndex + 1, src);
}

// Taking the folder out shifts later rows up by one: from 2 into gap 5 it lands at 4, while from 5
// into gap 2 it lands at 2.
int landingIndex(int from, int dstIndex) {
    return dstIndex > from ? dstIndex - 1 : dstIndex;
}

QList<std::shared_ptr<Project>> topLevelOrder(const Project &folder, const QList<SidebarEntry> &rows) {
    QList<std::shared_ptr<Project>> group;
    for (const SidebarEntry &row : rows)
        if (auto other = folderOf(row); other && (other.get() == &folder || areOrderSiblings(folder, *other)))
            group.append(std::move(other));
    return group;
}

// Priorities run from 0 without gaps, and each folder is saved even when its number is unchanged.
// The list must therefore already be in the new order.
void saveOrderFor(const QList<std::shared_ptr<Project>> &projects) {
    for (qsizetype at = 0; at < projects.size(); ++at) {
        projects.at(at)->settings.priority = int(at);
        projects.at(at)->saveSettings();
    }
}

}
