#include "app/View/NotesTableView.h"

#include "app/View/NoteListHost.h"
#include "core/Business/Note.h"
#include "core/Business/NoteKeyEpoch.h"
#include "core/Business/NotesDiff.h"
#include "core/Business/SearchQuery.h"
#include "core/Business/Storage.h"
#include "core/QuietRelease.h"
#include "core/UserDefaultsManagement.h"

#include <QItemSelection>
#include <QSet>

#include <algorithm>

void NotesTableView::removeRows(const QList<std::shared_ptr<Note>> &notes, bool animated) {
    if (notes.isEmpty() || !host)
        return;
    QSet<const Note *> toRemove;
    for (const std::shared_ptr<Note> &note : notes)
        toRemove.insert(note.get());

    QList<int> removed;
    QList<int> staySelected;
    const QList<std::shared_ptr<Note>> &listed = m_model.notes();
    for (int row = 0, newRow = 0; row < listed.size(); ++row) {
        if (toRemove.remove(listed.at(row).get())) {
            removed.append(row);
            continue;
        }
        if (!animated && selectionModel()->isRowSelected(row))
            staySelected.append(newRow);
        ++newRow;
    }
    if (removed.isEmpty())
        return;

    m_model.removeRowsAt(removed);
    dropListedPaths();
    // Qt keeps the selection of the remaining rows itself; without animation the same notes
    // are selected again explicitly, as one change.
    if (!animated) {
        QItemSelection selection;
        for (const int row : staySelected)
            selection.select(m_model.index(row), m_model.index(row));
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }

    if (UserDefaultsManagement::inlineTags()) {
        QStringList tags;
        for (const std::shared_ptr<Note> &note : notes)
            tags += note->tags();
        tags.removeDuplicates();
        // The sidebar drops those of the tags no listed note uses any more.
        if (!tags.isEmpty())
            host->removeTags(tags);
    }
}

void NotesTableView::dropListedPaths() {
    // Taking apart thousands of paths would hold up the list's new rows.
    if (m_listedPaths)
        QuietRelease::release(std::make_shared<const QSet<QString>>(std::move(*m_listedPaths)));
    m_listedPaths.reset();
}

const QSet<QString> &NotesTableView::listedPaths() {
    // Made again after the rows or any note's place changed; the start-up inserts thousands of
    // notes, a folder at a time.
    const std::uint64_t epoch = noteKeyEpoch();
    if (!m_listedPaths || m_listedPathsEpoch != epoch) {
        QSet<QString> paths;
        paths.reserve(countNotes());
        for (const std::shared_ptr<Note> &note : m_model.notes())
            paths.insert(note->url().path(QUrl::FullyDecoded));
        m_listedPaths = std::move(paths);
        m_listedPathsEpoch = epoch;
    }
    return *m_listedPaths;
}

void NotesTableView::stopKeepingListedPaths() {
    m_keepsListedPaths = false;
    m_listedPaths.reset();
}

void NotesTableView::insertRows(const QList<std::shared_ptr<Note>> &notes) {
    if (!host || notes.isEmpty())
        return;
    const Storage &storage = Storage::shared();
    const SearchQuery query = storage.searchQuery();
    const QSet<QString> &listed = listedPaths();

    QList<std::shared_ptr<Note>> taken;
    QSet<QString> takenPaths;
    // A start without caches brings every note at once: no growing on the way.
    taken.reserve(notes.size());
    takenPaths.reserve(notes.size());
    for (const std::shared_ptr<Note> &note : notes) {
        const QString path = note->url().path(QUrl::FullyDecoded);
        if (listed.contains(path) || takenPaths.contains(path) || !query.isFit(*note))
            continue;
        takenPaths.insert(path);
        taken.append(note);
    }
    if (!m_keepsListedPaths)
        m_listedPaths.reset();
    if (taken.isEmpty())
        return;

    const QList<std::shared_ptr<Note>> old = m_model.notes();
    const QList<std::shared_ptr<Note>> sorted = storage.sortNotes(old + taken);
    QSet<const Note *> isNew;
    isNew.reserve(taken.size());
    for (const std::shared_ptr<Note> &note : taken)
        isNew.insert(note.get());
    const auto added = [&](const Note *note) { return isNew.contains(note); };
    QList<std::shared_ptr<Note>> oldInNewOrder;
    oldInNewOrder.reserve(old.size());
    for (const std::shared_ptr<Note> &note : sorted) {
        if (!isNew.contains(note.get()))
            oldInNewOrder.append(note);
    }
    const bool oldOrderKept = std::equal(old.cbegin(), old.cend(), oldInNewOrder.cbegin(), oldInNewOrder.cend(),
                                         [](const auto &a, const auto &b) { return a.get() == b.get(); });
    if (oldOrderKept) {
        // Each new row at its final place: the rows above it are final already.
        m_model.insertNotes(sorted, added);
    } else {
        // The old rows move too: the new rows go in at the end, then the whole list takes its
        // order as one layout change, selections and current row following their notes.
        m_model.insertNotes(old + taken, added);
        m_model.reorder(sorted);
    }
    if (m_listedPaths) {
        // The smaller set goes into the larger: the start-up brings thousands of notes into a
        // list that may hold none yet.
        if (m_listedPaths->size() < takenPaths.size())
            std::swap(*m_listedPaths, takenPaths);
        m_listedPaths->unite(takenPaths);
    }

    host->insertTags(taken);
}

void NotesTableView::doVisualChanges(const NotesDiff &results) {
    if (results.removed.isEmpty() && results.added.isEmpty() && results.modified.isEmpty())
        return;
    // Posted to the list itself: dropped unrun when the list is gone by then. The model is
    // updated even while the list pane is collapsed, so no row of a deleted file stays.
    QMetaObject::invokeMethod(
        this,
        [this, results] {
            removeRows(results.removed, true);
            insertRows(results.added);
            for (const std::shared_ptr<Note> &note : results.modified) {
                note->invalidateCache();
                note->loadPreviewInfo();
                performReload(note);
            }
        },
        Qt::QueuedConnection);
}
