#pragma once

#include "core/Business/SidebarEntry.h"

#include <QList>

#include <memory>
#include <optional>

// Which operation a drag of notes or outside files gets over a sidebar row, decided from the
// payload and the target alone so it holds the same while hovering and on the drop.
namespace SidebarDropRules {
enum class Operation { none, copy, move };

struct Drag {
    // A note payload was on the drag and decoded, empty or not.
    bool notePayload = false;
    // Its first URL names a registered note; otherwise the items count as outside files.
    bool libraryNotes = false;
};

// `target` is the row (none for the top level); `childIndex` is -1 for a drop onto the row,
// 0 or more for the gap before that child.
Operation forItems(const Drag &drag, const std::optional<SidebarEntry> &target, int childIndex);

// --- Folder rows reordered among their siblings; nothing moves on disk ---
// Folders that share one order: the same parent (or neither has one); at the top level the
// default folder's children and the bookmarked roots form one group.
bool areOrderSiblings(const Project &a, const Project &b);
// A nested folder has a parent other than the default folder and stays among its children.
bool isNested(const Project &folder);
// The folder's place among the rows it moves among: `children` (its parent's child rows) when
// nested, the top-level `rows` otherwise; compared by identity. None when it is not there.
std::optional<int> currentIndex(const Project &folder, const QList<SidebarEntry> &rows,
                                const QList<std::shared_ptr<Project>> &children);
// Whether the dragged folder may go into the gap `dstIndex` below `target` (none for the top
// level). The outline's `rows` are none before the sidebar is set up.
bool isAllowedDropIndex(const Project &src, const std::optional<SidebarEntry> &target, int dstIndex,
                        const std::optional<QList<SidebarEntry>> &rows,
                        const QList<std::shared_ptr<Project>> &children);
// Where the folder lands once it has left its place `from`.
int landingIndex(int from, int dstIndex);
// The top-level folders that share the folder's order, itself included, in row order.
QList<std::shared_ptr<Project>> topLevelOrder(const Project &folder, const QList<SidebarEntry> &rows);
// Each folder's place in the list becomes its stored priority.
void saveOrderFor(const QList<std::shared_ptr<Project>> &projects);
}
