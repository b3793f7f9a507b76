#pragma once

#include "core/Business/SidebarEntry.h"

#include <QList>

class Storage;

// The top level of the sidebar, built once: the system rows the settings let through, the
// "projects" separator, the top-level folders and the "tags" separator, behind which the tag
// list goes. A rebuild is a new Sidebar; each build gives the library new virtual folders for
// "Notes", "Todo" and "Untagged". Main thread only.
class Sidebar {
public:
    Sidebar();

    QList<SidebarEntry> list;
    Storage &storage;

    const QList<SidebarEntry> &getList() const { return list; }
};
