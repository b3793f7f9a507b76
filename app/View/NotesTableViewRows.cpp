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
#include <utility>
#include <vector>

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
    RowsInsert insert = startRowsInsert();
    prepareRowsInsert(insert, notes);
    // Nothing on this thread changed the list meanwhile; a note moved on another thread is a
    // race the paths read at the start lose, as they did when read in one step.
    applyRowsInsert(std::move(insert));
}

NotesTableView::RowsInsert NotesTableView::startRowsInsert() {
    RowsInsert insert;
    insert.listed = m_model.notes();
    insert.listedPaths = listedPaths();
    insert.listedPathsEpoch = m_listedPathsEpoch;
    insert.query = Storage::shared().searchQuery();
    // After the start-up the paths are made for each insert alone.
    if (!m_keepsListedPaths)
        m_listedPaths.reset();
    return insert;
}

void NotesTableView::prepareRowsInsert(RowsInsert &insert, const QList<std::shared_ptr<Note>> &notes) {
    // A start without caches brings every note at once: no growing on the way.
    insert.taken.reserve(notes.size());
    insert.takenPaths.reserve(notes.size());
    for (const std::shared_ptr<Note> &note : notes) {
        const QString path = note->url().path(QUrl::FullyDecoded);
        if (insert.listedPaths.contains(path) || insert.takenPaths.contains(path) || !insert.query.isFit(*note))
            continue;
        insert.takenPaths.insert(path);
        insert.taken.append(note);
    }
    if (insert.taken.isEmpty())
        return;

    insert.sorted = Storage::shared().sortNotes(insert.listed + insert.taken, nullptr, insert.query);
    // The listed notes keep their order when they come first in the sorted list, in theirs.
    auto listed = insert.listed.cbegin();
    for (const std::shared_ptr<Note> &note : std::as_const(insert.sorted)) {
        if (listed != insert.listed.cend() && note == *listed)
            ++listed;
    }
    insert.listedOrderKept = listed == insert.listed.cend();
}

bool NotesTableView::finishRowsInsert(RowsInsert &&insert) {
    if (!host)
        return true;
    const QList<std::shared_ptr<Note>> &old = m_model.notes();
    // The rows changed neither in number nor in place since the insert started (most often
    // still shared, which answers at once).
    const bool sameRows = insert.listed == old;
    if (!sameRows || insert.listedPathsEpoch != noteKeyEpoch() || insert.query != Storage::shared().searchQuery())
        return false;
    applyRowsInsert(std::move(insert));
    return true;
}

QList<NotesTableView::RowsInsert> NotesTableView::splitRowsInsert(RowsInsert &&insert, qsizetype rows) {
    QList<RowsInsert> parts;
    if (!insert.listedOrderKept || insert.taken.size() <= rows || rows < 1) {
        parts.append(std::move(insert));
        return parts;
    }
    // The listed notes come in the sorted list in their order: the others are the new ones, each
    // in the part of its place among them.
    std::vector<qsizetype> partAt(size_t(insert.sorted.size()), -1);
    QHash<const Note *, qsizetype> partOf;
    partOf.reserve(insert.taken.size());
    auto listed = insert.listed.cbegin();
    for (qsizetype at = 0; at < insert.sorted.size(); ++at) {
        const std::shared_ptr<Note> &note = insert.sorted.at(at);
        if (listed != insert.listed.cend() && note == *listed) {
            ++listed;
            continue;
        }
        partAt[size_t(at)] = partOf.size() / rows;
        partOf.insert(note.get(), partAt[size_t(at)]);
    }
    const qsizetype count = (partOf.size() + rows - 1) / rows;
    parts.resize(count);
    // The new notes in the order they came, as one insert would hand them to the sidebar.
    for (const std::shared_ptr<Note> &note : std::as_const(insert.taken)) {
        RowsInsert &part = parts[partOf.value(note.get())];
        part.taken.append(note);
        part.takenPaths.insert(note->url().path(QUrl::FullyDecoded));
    }
    QList<std::shared_ptr<Note>> before = std::move(insert.listed);
    for (qsizetype part = 0; part < count; ++part) {
        RowsInsert &each = parts[part];
        each.listedPathsEpoch = insert.listedPathsEpoch;
        each.query = insert.query;
        each.sorted.reserve(insert.sorted.size());
        for (qsizetype at = 0; at < insert.sorted.size(); ++at) {
            if (partAt[size_t(at)] <= part)
                each.sorted.append(insert.sorted.at(at));
        }
        each.listed = std::exchange(before, each.sorted);
    }
    return parts;
}

void NotesTableView::applyRowsInsert(RowsInsert &&insert) {
    // No longer shared: the rows change in place below.
    insert.listed = {};
    insert.listedPaths = {};
    if (insert.taken.isEmpty())
        return;

    QSet<const Note *> isNew;
    isNew.reserve(insert.taken.size());
    for (const std::shared_ptr<Note> &note : std::as_const(insert.taken))
        isNew.insert(note.get());
    const auto added = [&](const Note *note) { return isNew.contains(note); };
    if (insert.listedOrderKept) {
        // Each new row at its final place: the rows above it are final already.
        m_model.insertNotes(insert.sorted, added);
    } else {
        // The old rows move too: the new rows go in at the end, then the whole list takes its
        // order as one layout change, selections and current row following their notes.
        m_model.insertNotes(m_model.notes() + insert.taken, added);
        m_model.reorder(insert.sorted);
    }
    if (m_listedPaths) {
        // The smaller set goes into the larger: the start-up brings thousands of notes into a
        // list that may hold none yet.
        if (m_listedPaths->size() < insert.takenPaths.size())
            std::swap(*m_listedPaths, insert.takenPaths);
        m_listedPaths->unite(insert.takenPaths);
    }

    host->insertTags(insert.taken);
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
