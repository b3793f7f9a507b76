#pragma once

#include <QMetaObject>

#include <functional>

class EditTextView;
class NotesTableView;
class QObject;
class SearchTextField;
class SidebarOutlineView;

// What the search field asks of the window that holds it: the list its searches rebuild, the
// editor and the sidebar its keys move into, and the note Return creates. The main window
// implements it.
class SearchHost {
public:
    virtual ~SearchHost() = default;

    virtual void openRecentPopup() = 0;
    virtual void buildSearchQuery() = 0;
    // Rebuilds the list from the current search query, then runs `completion`.
    virtual void updateTable(const std::function<void()> &completion) = 0;
    // From the end of the first list on, the list holds the whole library.
    virtual bool firstListShown() const = 0;
    // Runs `slot` in `receiver`'s thread whenever the start's first list is applied.
    virtual QMetaObject::Connection onFirstListApplied(QObject *receiver, const std::function<void()> &slot) = 0;
    virtual void focusTable() = 0;
    virtual void focusEditArea() = 0;
    // The editor fills its edit area again.
    virtual void refillEditor(bool force) = 0;
    // A note named after the field's text, which is emptied.
    virtual void makeNote(SearchTextField *field) = 0;

    // The widgets the field's keys move into; none once they are gone.
    virtual NotesTableView *noteListView() const = 0;
    virtual EditTextView *mainEditor() const = 0;
    virtual SidebarOutlineView *sidebarView() const = 0;
};
