#pragma once

#include <QList>
#include <QModelIndex>

#include <functional>
#include <memory>
#include <optional>

class EditTextView;
class Note;
class Project;
class QString;
class QUrl;
class QWidget;

// What the app delegate asks of the main window's controller: the routes of opened addresses,
// the windows it saves, and the end of the run. The main window's controller implements it.
class MainWindowRequests {
public:
    virtual ~MainWindowRequests() = default;

    // The content view; the window takes it over.
    virtual QWidget *view() const = 0;
    // From the end of the first list on, opened addresses run at once instead of waiting.
    virtual bool firstListShown() const = 0;

    // --- Search field and list ---
    virtual void focusSearchField() = 0;
    virtual void setSearchText(const QString &text) = 0;
    virtual void suggestInSearch(const std::shared_ptr<Note> &note, const QString &query) = 0;
    virtual void updateTable(const std::function<void()> &completion = {}) = 0;
    // Empties the search field and the editor and lists the sidebar's selection unfiltered.
    virtual void cleanSearchAndEditArea(bool shouldBecomeFirstResponder, const std::function<void()> &completion) = 0;
    // The notes the list shows; none while there is no list.
    virtual std::optional<QList<std::shared_ptr<Note>>> listedNotes() const = 0;
    virtual void setSelected(const std::shared_ptr<Note> &note) = 0;
    virtual void reloadRow(const std::shared_ptr<Note> &note) = 0;
    virtual void saveNavigationHistory(const std::shared_ptr<Note> &note) = 0;
    virtual void selectRowAndSidebarItem(const std::shared_ptr<Note> &note) = 0;

    // --- Sidebar ---
    virtual void selectTag(const QString &tag) = 0;
    // Whether the sidebar has its top-level rows yet.
    virtual bool hasSidebarRows() const = 0;
    // The folder's top-level sidebar row, or its row further down the tree; invalid without one.
    virtual QModelIndex sidebarRowOf(const std::shared_ptr<Project> &folder) const = 0;
    virtual void selectSidebarRow(const QModelIndex &row) = 0;
    // Copies the file into the folder, under a copy's name when its own is taken, and answers
    // the copy's URL; none, after an alert, when neither copy could be written.
    virtual std::optional<QUrl> copy(const std::shared_ptr<Project> &project, const QUrl &url) = 0;

    // --- Editor ---
    virtual EditTextView *mainEditor() const = 0;
    virtual void focusMainEditor() = 0;
    virtual std::shared_ptr<Note> editorNote() const = 0;

    // Cancels the background stages, rebuilds and imports and waits for them; nothing new
    // starts afterwards.
    virtual void stopBackgroundWork() = 0;
};
