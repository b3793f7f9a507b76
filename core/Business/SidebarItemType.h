#pragma once

#include <QString>

#include <optional>

// Kind of a sidebar row, with its fixed numbers: the number is what the remembered sidebar row
// stores, so a kind keeps its number for good.
enum class SidebarItemType : int {
    Label = 0,
    All = 1,
    Trash = 2,
    Todo = 6,
    Inbox = 7,
    Tag = 8,
    Project = 9,
    ProjectEncryptedLocked = 12,
    ProjectEncryptedUnlocked = 13,
    Separator = 14,
    Header = 16,
    Untagged = 17,
};

// The kind with that number; none for a number that names no kind.
std::optional<SidebarItemType> sidebarItemType(int code);

// The image name of the kind's icon; none for Label and Separator.
std::optional<QString> icon(SidebarItemType type);
