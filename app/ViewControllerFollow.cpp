/*
 * Makes the note list and the other editors follow edits, and applies the chosen sort order.
 * Edited notes gather in a queue until a pause in editing, then their rows are redrawn, moved to
 * their sorted place and the open editors brought up to date. A change of sort key skips the queue
 * and rebuilds the whole table. Selection changes in a focused editor feed the counters and are
 * remembered on the note.
 */
#include "app/ViewController.h"

#include "app/AppDelegate.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "core/Business/Note.h"
#include "core/Business/SortBy.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {
constexpr int rowUpdaterInterval = 1200;
const QString sortItemPrefix = QStringLiteral("SB.");
}

void ViewController::reSort(const std::shared_ptr<Note> &note) {
    if (!note)
        return;
    // A note edited many times within one wait is refreshed once.
    if (!updateViews.contains(note))
        updateViews.append(note);
    // Differs from the wanted setup only before the first use, so the timer is configured and
    // connected once.
    if (rowUpdaterTimer.interval() != rowUpdaterInterval || !rowUpdaterTimer.isSingleShot()) {
        rowUpdaterTimer.setSingleShot(true);
        rowUpdaterTimer.setInterval(rowUpdaterInterval);
        connect(&rowUpdaterTimer, &QTimer::timeout, this, &ViewController::updateTableViews, Qt::UniqueConnection);
    }
    // Each edit restarts the wait: rows follow 1.2 s after the last one.
    rowUpdaterTimer.start();
}

void ViewController::updateTableViews() {
    // A direct call does the timer's work early, so the pending shot is dropped.
    rowUpdaterTimer.stop();
    const QList<EditTextView *> editors = AppDelegate::getEditTextViews();
    // Emptied before the work starts: a note queued again during the refresh lands in the next
    // batch and does not disturb this loop.
    const QList<std::shared_ptr<Note>> queued = std::exchange(updateViews, {});
    if (!notesTableView)
        return;
    for (const auto &note : queued) {
        notesTableView->reloadRowSync(note);
        // Rows change places only while the search field is empty; during a search they are
        // redrawn where they stand.
        if (search && search->text().isEmpty())
            sortAndMove(note);
        for (EditTextView *textView : editors) {
            if (!textView || !textView->window() || textView->note != note)
                continue;
            if (textView->viewDelegate)
                updateCounters(note);
            // The text is refilled only in an editor that was not the last one edited and whose
            // window is inactive, so the one being typed in keeps its text and caret.
            if (!textView->isLastEdited && !textView->window()->isActiveWindow() && textView->editorViewController)
                textView->editorViewController->refillEditArea(true);
        }
    }
}

// Sorts the whole shown list and moves just this note's row. A note at row 5 that now sorts first
// moves from 5 to 0 and is scrolled into view; one not in the list, or already in place, is left
// alone.
void ViewController::sortAndMove(const std::shared_ptr<Note> &note, const std::shared_ptr<Project> &) {
    const std::optional<int> at = notesTableView->getIndex(note);
    if (!at)
        return;
    const QList<std::shared_ptr<Note>> sorted = storage.sortNotes(notesTableView->getNoteList());
    const qsizetype to = sorted.indexOf(note);
    if (to < 0 || to == *at)
        return;
    notesTableView->moveRow(*at, static_cast<int>(to), sorted);
    notesTableView->scrollTo(notesTableView->model()->index(static_cast<int>(to), 0));
}

void ViewController::sortBy(const QAction *sender) {
    // The item's object name carries the key: "SB." followed by the sort's raw value. Other names,
    // and values that match no key, are ignored.
    if (!sender || !sender->objectName().startsWith(sortItemPrefix))
        return;
    const std::optional<SortBy> key = sortByFromRawValue(sender->objectName().mid(sortItemPrefix.size()));
    if (!key)
        return;
    // The key chosen again turns the order round; another key keeps the direction.
    if (*key == UserDefaultsManagement::sort())
        UserDefaultsManagement::setSortDirection(!UserDefaultsManagement::sortDirection());
    // Stored after the comparison above, which needs the previous key.
    UserDefaultsManagement::setSort(*key);
    // The check marks are set by hand, so exactly the chosen item of its menu ends up checked.
    if (const auto *menu = qobject_cast<const QMenu *>(sender->parent())) {
        for (QAction *item : menu->actions())
            item->setChecked(item == sender);
    }
    // The query is rebuilt before the table is filled from it.
    if (ViewController *main = ViewController::shared()) {
        main->buildSearchQuery();
        main->updateTable({});
    }
}

void ViewController::loadSortBySetting() {
    // The menu bar may be built before the window takes the view over.
    const QMenu *menu = m_view && m_view->window() ? m_view->window()->findChild<QMenu *>(QStringLiteral("viewSortBy")) : nullptr;
    // Reached without a menu only when the view's own window has none; the first top-level window
    // that holds one ends the search.
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (menu)
            break;
        menu = window->findChild<QMenu *>(QStringLiteral("viewSortBy"));
    }
    if (!menu)
        return;
    const QString current = sortItemPrefix + rawValue(UserDefaultsManagement::sort());
    for (QAction *item : menu->actions()) {
        if (item->objectName() == current)
            item->setChecked(true);
    }
}

void ViewController::textViewDidChangeSelection(EditTextView *textView) {
    if (!textView || isEditorStateLocked || !textView->note || !textView->window())
        return;
    // Only the view holding its window's focus counts, so a selection changed by code in another
    // editor neither alters the counters nor overwrites the note's remembered range.
    if (textView->window()->focusWidget() != textView)
        return;
    const TextRange selection = textView->selectedRange();
    updateCounters(textView->note, selection);
    textView->note->setSelectedRange(selection);
}
