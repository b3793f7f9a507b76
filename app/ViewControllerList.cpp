/*
 * Turns the sidebar selection and the search text into a stored query, and that query into the
 * rows of the note list. The query is built first and kept in storage; a table update then reads
 * it back, filters on the spot or on searchQueue, and puts the result on screen from the main
 * thread. A generation number and one shared list of waiting completions let a newer rebuild
 * replace an older one without losing its callbacks.
 */
#include "app/ViewController.h"

#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/SearchQuery.h"
#include "core/Business/Storage.h"
#include "core/MainQueue.h"
#include "core/Operation.h"
#include "core/UserDefaultsManagement.h"

#include <QDateTime>
#include <QGuiApplication>

#include <algorithm>

void ViewController::buildSearchQuery() {
    SearchQuery query;
    const QString filter = search->text();

    QList<std::shared_ptr<Project>> projects = sidebarOutlineView->getSidebarProjects().value_or(QList<std::shared_ptr<Project>>{});
    // While a welcome project is set, it replaces whatever folders the sidebar has selected.
    if (storage.welcomeProject)
        projects = {storage.welcomeProject};

    const std::optional<QStringList> tags = sidebarOutlineView->getSidebarTags();
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    if (tags && held.testFlag(Qt::ShiftModifier) && held.testFlag(Qt::ControlModifier))
        query.tagsModifierAnd(true);

    std::optional<SidebarItemType> type;
    // If several of these kinds are selected, the last one wins. Other rows leave the type unset
    // and narrow the query only through the folders and tags read above.
    for (const SidebarItemType kind : sidebarOutlineView->selectedItemTypes()) {
        switch (kind) {
        case SidebarItemType::All:
        case SidebarItemType::Untagged:
        case SidebarItemType::Todo:
        case SidebarItemType::Trash:
        case SidebarItemType::Inbox:
            type = kind;
            break;
        default:
            break;
        }
    }
    // Without a folder or a type the query still needs a scope. With Inbox as the first top-level
    // row, an empty filter gives Inbox, while the filter "abc" gives All, so a typed search is not
    // confined to the inbox.
    if (projects.isEmpty() && !type) {
        const auto topLevel = sidebarOutlineView->topLevelItemTypes();
        const bool inboxFirst = topLevel && !topLevel->isEmpty() && topLevel->first() == SidebarItemType::Inbox;
        type = inboxFirst && filter.isEmpty() ? SidebarItemType::Inbox : SidebarItemType::All;
    }

    query.projects = projects;
    query.tags = tags.value_or(QStringList{});
    query.setFilter(filter);
    if (type)
        query.setType(*type);
    storage.setSearchQuery(query);
}

void ViewController::updateTable(const std::function<void()> &completion) {
    if (!MainQueue::isMainThread()) {
        // The stamp and the superseding of older rebuilds belong to the main thread.
        MainQueue::async([weak = weak_from_this(), completion] {
            // Passing true sends the filtering to searchQueue whatever the size of the library. If
            // the controller is gone by now, the completion is dropped.
            if (const auto self = weak.lock())
                self->rebuildTable(completion, true);
        });
        return;
    }
    rebuildTable(completion, false);
}

void ViewController::rebuildTable(std::function<void()> completion, bool queued) {
    if (m_terminating)
        return;
    search->timestamp = QDateTime::currentMSecsSinceEpoch();
    // Cancelling only flags an operation that is already running; filterNotes looks at the flag
    // after sorting and the generation catches the rest.
    searchQueue.cancelAllOperations();
    if (completion)
        m_waitingCompletions.append(std::move(completion));
    // If rebuild 5 is still filtering when rebuild 6 starts, the list from 5 arrives with a stale
    // number and is discarded. Its completion is still in m_waitingCompletions and runs once the
    // list of 6 is applied.
    const quint64 generation = ++m_rebuildGeneration;
    const SearchQuery query = storage.searchQuery();

    // At or below the limit the list is filtered and applied before this returns, so the
    // completions have already run by then.
    if (!queued && storage.getNextId() <= synchronousRebuildLimit) {
        if (const auto notes = filterNotes(query, nullptr))
            applyTable(*notes);
        return;
    }
    // The controller waits for this queue before it goes, so the operation may use it.
    searchQueue.addOperation(std::make_shared<Operation>([this, query, generation](Operation &operation) {
        auto notes = filterNotes(query, &operation);
        if (!notes)
            return;
        MainQueue::async([weak = weak_from_this(), generation, notes = std::move(*notes)] {
            const auto self = weak.lock();
            // A newer rebuild takes this one's completions along.
            if (self && generation == self->m_rebuildGeneration)
                self->applyTable(notes);
        });
    }));
}

std::optional<QList<std::shared_ptr<Note>>> ViewController::filterNotes(const SearchQuery &query, const Operation *operation) {
    // Titles taken from a note's first line must be loaded before the sort below can compare them.
    for (const auto &project : query.projects)
        preLoadNoteTitles(project);
    QList<std::shared_ptr<Note>> sorted = storage.filterAndSortNotes(query, operation);
    // A cancelled filter may have stopped halfway, so its list is withheld rather than shown as a
    // result.
    if (operation && operation->isCancelled())
        return std::nullopt;
    return sorted;
}

void ViewController::applyTable(const QList<std::shared_ptr<Note>> &notes) {
    // The same notes in the same order keep their rows, selection and editor; the completions
    // below still run.
    if (notes == notesTableView->getNoteList()) {
        notesTableView->refreshVisibleHeaders();
    } else {
        if (notes.isEmpty())
            editor->clear();
        QList<int> rows;
        if (const auto selected = notesTableView->getSelectedNotes()) {
            // The new rows of the few selected notes, in one pass over the new list.
            QHash<const Note *, int> positions;
            // -1 means "not in the new list". With A and B selected and a new list of C, B, D, A,
            // the rows found are 3 and 1, sorted to 1 and 3; a selected note that is no longer
            // listed is left out.
            for (const auto &note : *selected)
                positions.insert(note.get(), -1);
            for (int row = 0; row < notes.size(); ++row) {
                if (const auto found = positions.find(notes.at(row).get()); found != positions.end())
                    *found = row;
            }
            for (const auto &note : *selected) {
                if (const int row = positions.value(note.get()); row >= 0)
                    rows.append(row);
            }
            std::sort(rows.begin(), rows.end());
        }
        notesTableView->setNoteList(notes);
        notesTableView->reloadData();
        // A result waiting for this list decides what the editor shows next, most often its own
        // first hit or nothing: the note kept selected follows behind the list's paint, if at all.
        if (m_waitingCompletions.isEmpty())
            notesTableView->selectRowIndexes(rows, false);
        else
            notesTableView->selectRowIndexesEditorAfterPaint(rows);
        updateNotesCounter();
    }
    // A completion may rebuild again; that one's completions wait for its own list.
    const QList<std::function<void()>> completions = std::exchange(m_waitingCompletions, {});
    for (const auto &completion : completions)
        completion();
}

void ViewController::preLoadNoteTitles(const std::shared_ptr<Project> &project) {
    if (!project)
        return;
    const bool byTitle = UserDefaultsManagement::sort() == SortBy::title || project->settings.sortBy == SortBy::title;
    if (!byTitle || !project->settings.isFirstLineAsTitle())
        return;
    for (const auto &note : storage.noteList()) {
        // Folders are matched by URL, so a different object for the same folder still counts.
        if (!note->project() || note->project()->url != project->url)
            continue;
        if (!note->isLoaded())
            note->load(true);
        note->loadPreviewInfo();
    }
}

void ViewController::focusTable() {
    if (!notesTableView)
        return;
    // Row 0 is the fallback when nothing is selected or the last selected note is not listed. A
    // selection of several notes shrinks to this one row.
    int row = 0;
    if (const auto selected = notesTableView->getSelectedNotes())
        row = notesTableView->getIndex(selected->last()).value_or(0);
    notesTableView->setFocus(Qt::OtherFocusReason);
    notesTableView->selectRowIndexes({row}, false);
    notesTableView->scrollTo(notesTableView->model()->index(row, 0));
}

void ViewController::cleanSearchAndEditArea(bool shouldBecomeFirstResponder, const std::function<void()> &completion) {
    search->clear();
    search->lastSearchQuery.clear();
    if (shouldBecomeFirstResponder)
        search->setFocus(Qt::OtherFocusReason);
    notesTableView->deselectNotes();
    editor->clear();
    updateCounters(nullptr);
    // Has to follow the clearing of the search field, because the filter is read from it.
    buildSearchQuery();
    updateTable([self = QPointer<ViewController>(this), shouldBecomeFirstResponder, completion] {
        // Posted, so the tags reload and the caller's completion run after applyTable has
        // finished. The completion runs even if the controller has gone meanwhile, so it must
        // guard what it captures.
        MainQueue::async([self, shouldBecomeFirstResponder, completion] {
            if (self && shouldBecomeFirstResponder && self->sidebarOutlineView)
                self->sidebarOutlineView->reloadTags();
            if (completion)
                completion();
        });
    });
}
