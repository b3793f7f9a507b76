#include "app/View/NotesTableView.h"

#include "app/View/NoteListHost.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"

#include <QCoreApplication>
#include <QItemSelection>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

namespace {

// How long a note selected by select() waits, so the list it was asked for is on screen.
constexpr int noteSelectionDelay = 100;

// Ends the pause it was posted for, not one begun since.
struct PauseEnd : QEvent {
    PauseEnd(QEvent::Type type, std::uint64_t generation) : QEvent(type), generation(generation) {}
    const std::uint64_t generation;
};

} // namespace

void NotesTableView::saveNavigationHistory(const std::shared_ptr<Note> &note) {
    if (note)
        navigationHistory.saveNavigationHistory(note->url());
}

int NotesTableView::selectedRow() const {
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current))
        return current.row();
    int last = -1;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        last = std::max(last, index.row());
    return last;
}

void NotesTableView::tableViewSelectionDidChange() {
    if (!host)
        return;
    host->hideEditorFindBar();

    // This change decides what the editor shows, whatever an earlier one left waiting.
    m_noteAfterPaint.reset();
    UserDataService &state = UserDataService::instance();
    const int row = selectedRow();
    const bool listed = row >= 0 && row < countNotes();
    if (state.isNotesTableEscape()) {
        // Escape left the list: the sidebar lets go of its rows too.
        host->deselectSidebarAfterEscape();
        host->clearEditor();
    } else if (listed && selectionModel()->selectedRows().size() == 1) {
        const bool focus = UserDefaultsManagement::focusInEditorOnNoteSelect() && !state.searchTrigger();
        if (m_editorAfterPaint) {
            // Behind the window's pending repaint, which posted events of the same priority
            // do not overtake.
            m_noteAfterPaint = NoteAfterPaint{getNote(row), focus};
            pauseUntilShown();
            ++m_showNoteEventsPosted;
            QCoreApplication::postEvent(this, new QEvent(showNoteEvent()), Qt::LowEventPriority);
        } else {
            showInEditor(getNote(row), focus);
        }
    } else {
        host->clearEditor();
        if (!listed && !UserDefaultsManagement::inlineTags())
            host->deselectAllTags();
    }
    // The editor was filled or emptied at once.
    if (!m_noteAfterPaint && m_pauseUntilShown)
        endPauseAfterPaint();
    host->updateNotesCounter();
}

void NotesTableView::showInEditor(const std::shared_ptr<Note> &note, bool focus) {
    host->showInEditor(note);
    if (focus)
        host->focusEditArea();
}

void NotesTableView::showSelectedNoteNow() {
    const std::optional<NoteAfterPaint> waiting = std::exchange(m_noteAfterPaint, std::nullopt);
    if (!waiting)
        return;
    // A selection changed since has shown or cleared the editor itself.
    if (host && getSelectedNote() == waiting->note && selectionModel()->selectedRows().size() == 1)
        showInEditor(waiting->note, waiting->focus);
    endPauseAfterPaint();
}

void NotesTableView::pauseUntilShown() {
    if (!m_pauseUntilShown)
        m_pauseUntilShown.emplace();
    // An end posted for an earlier note no longer ends it.
    ++m_pauseGeneration;
}

void NotesTableView::endPauseAfterPaint() {
    if (m_pauseUntilShown)
        QCoreApplication::postEvent(this, new PauseEnd(pauseEndEvent(), m_pauseGeneration), Qt::LowEventPriority);
}

bool NotesTableView::endsPause(QEvent *event) {
    if (event->type() != pauseEndEvent())
        return false;
    if (static_cast<PauseEnd *>(event)->generation == m_pauseGeneration)
        m_pauseUntilShown.reset();
    return true;
}

QEvent::Type NotesTableView::pauseEndEvent() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void NotesTableView::selectRowIndexesEditorAfterPaint(const QList<int> &rows) {
    const QScopedValueRollback afterPaint(m_editorAfterPaint, true);
    selectRowIndexes(rows, false);
}

void NotesTableView::dropSelectedNoteShow() {
    m_noteAfterPaint.reset();
    m_pauseUntilShown.reset();
}

QEvent::Type NotesTableView::showNoteEvent() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void NotesTableView::selectRowIndexes(const QList<int> &rows, bool byExtendingSelection) {
    QItemSelection selection;
    QModelIndex last;
    for (int row : rows) {
        const QModelIndex index = m_model.index(row);
        if (!index.isValid())
            continue;
        selection.select(index, index);
        if (!last.isValid() || row > last.row())
            last = index;
    }
    // The editor follows the selection change and reads the last selected row then.
    if (last.isValid())
        selectionModel()->setCurrentIndex(last, QItemSelectionModel::NoUpdate);
    const auto flags = byExtendingSelection ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    selectionModel()->select(selection, flags);
}

void NotesTableView::selectAlone(int row) {
    selectRowIndexes({row}, false);
    scrollTo(m_model.index(row));
}

void NotesTableView::selectNext() {
    UserDataService::instance().setSearchTrigger(false);
    const int target = selectedRow() + 1;
    if (target >= countNotes())
        return;
    saveNavigationHistory(getNote(target));
    selectAlone(target);
}

void NotesTableView::selectPrev() {
    UserDataService::instance().setSearchTrigger(false);
    const int target = selectedRow() - 1;
    if (target < 0 || target >= countNotes())
        return;
    saveNavigationHistory(getNote(target));
    selectAlone(target);
}

void NotesTableView::selectCurrent() {
    UserDataService::instance().setSearchTrigger(false);
    if (countNotes() == 0)
        return;
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        rows.append(0);
    saveNavigationHistory(getNote(rows.first()));
    selectRowIndexes(rows, false);
    scrollTo(m_model.index(rows.first()));
}

void NotesTableView::selectRow(int row) {
    selectRow(row, false);
}

void NotesTableView::selectRow(int row, bool editorAfterPaint) {
    const std::shared_ptr<Note> note = getNote(row);
    if (!note)
        return;
    if (editorAfterPaint)
        pauseUntilShown();
    QTimer::singleShot(0, this, [this, row, note, editorAfterPaint] {
        if (getNote(row) == note) {
            const QScopedValueRollback afterPaint(m_editorAfterPaint, editorAfterPaint);
            selectAlone(row);
        }
        // The row was selected already, or holds another note now: nothing comes to the editor.
        if (editorAfterPaint && !m_noteAfterPaint)
            endPauseAfterPaint();
    });
}

void NotesTableView::select(const std::shared_ptr<Note> &note) {
    const auto row = getIndex(note);
    if (!row)
        return;
    // For the list of this query only: another folder's list may hold the note at the same row.
    QTimer::singleShot(noteSelectionDelay, this, [this, row = *row, note, query = Storage::shared().searchQuery()] {
        if (getNote(row) == note && Storage::shared().searchQuery() == query)
            selectAlone(row);
    });
}

void NotesTableView::setSelected(const std::shared_ptr<Note> &note) {
    const auto row = getIndex(note);
    if (!row)
        return;
    selectRow(*row);
    scrollTo(m_model.index(*row));
}

void NotesTableView::setSelectedEditorAfterPaint(const std::shared_ptr<Note> &note) {
    const auto row = getIndex(note);
    if (!row)
        return;
    selectRow(*row, true);
    scrollTo(m_model.index(*row));
}

void NotesTableView::selectRowAndSidebarItem(const std::shared_ptr<Note> &note) {
    if (const auto row = getIndex(note)) {
        selectRow(*row);
        return;
    }
    if (host)
        host->selectInSidebar(note);
}
