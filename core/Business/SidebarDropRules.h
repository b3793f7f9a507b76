#pragma once

#include "core/Business/SidebarEntry.h"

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
}
