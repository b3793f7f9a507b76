#pragma once

// Kind of a sidebar row, with its fixed numbers.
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
