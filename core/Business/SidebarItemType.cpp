/*
 * Maps sidebar row types to and from what lies outside the enum: stored numbers in, icon names
 * out. Both switches list each type without a default, so a new type has to be added to both; a
 * compiler can then warn about one left out.
 */
#include "core/Business/SidebarItemType.h"

std::optional<SidebarItemType> sidebarItemType(int code) {
    switch (static_cast<SidebarItemType>(code)) {
    case SidebarItemType::Label:
    case SidebarItemType::All:
    case SidebarItemType::Trash:
    case SidebarItemType::Todo:
    case SidebarItemType::Inbox:
    case SidebarItemType::Tag:
    case SidebarItemType::Project:
    case SidebarItemType::ProjectEncryptedLocked:
    case SidebarItemType::ProjectEncryptedUnlocked:
    case SidebarItemType::Separator:
    case SidebarItemType::Header:
    case SidebarItemType::Untagged:
        return static_cast<SidebarItemType>(code);
    }
    return std::nullopt;
}

std::optional<QString> icon(SidebarItemType type) {
    switch (type) {
    case SidebarItemType::All:
        return QStringLiteral("sidebar_notes");
    case SidebarItemType::Trash:
        return QStringLiteral("sidebar_trash");
    case SidebarItemType::Todo:
        return QStringLiteral("sidebar_todo");
    case SidebarItemType::Inbox:
        return QStringLiteral("sidebar_inbox");
    case SidebarItemType::Tag:
        return QStringLiteral("sidebar_tag");
    case SidebarItemType::Project:
        return QStringLiteral("sidebar_project");
    case SidebarItemType::Header:
        return QStringLiteral("sidebar_icloud_drive");
    case SidebarItemType::Untagged:
        return QStringLiteral("sidebar_untagged");
    case SidebarItemType::ProjectEncryptedLocked:
        return QStringLiteral("sidebar_project_encrypted_locked");
    case SidebarItemType::ProjectEncryptedUnlocked:
        return QStringLiteral("sidebar_project_encrypted_unlocked");
    // Having no icon is a valid answer here, and SidebarItem::setType relies on it to leave the
    // current icon alone.
    case SidebarItemType::Label:
    case SidebarItemType::Separator:
        break;
    }
    return std::nullopt;
}
