#pragma once

#include <functional>

class SidebarOutlineView;

// What the settings panes ask of the main window once a setting changed: its list, sidebar and
// counters redrawn. The main window's controller implements it.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    virtual SidebarOutlineView *sidebarView() const = 0;
    // Every row drawn again.
    virtual void reloadNoteList() = 0;
    virtual void setTableRowHeight() = 0;
    virtual void updateCounterVisibility() = 0;
    virtual void reloadFonts() = 0;
    virtual void buildSearchQuery() = 0;
    // Rebuilds the list from the current search query, then runs `completion`.
    virtual void updateTable(const std::function<void()> &completion = {}) = 0;
};
