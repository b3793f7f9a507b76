#include "core/Business/SidebarDropRules.h"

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
    const auto &item = std::get<std::shared_ptr<SidebarItem>>(*target);
    if (!item)
        return Operation::none;
    if (item->project)
        return notes ? Operation::move : Operation::copy;
    if (item->type == SidebarItemType::Trash)
        return notes ? Operation::move : Operation::none;
    if (item->type == SidebarItemType::Inbox)
        return Operation::move;
    return Operation::none;
}

}
