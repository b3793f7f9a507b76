/*
 * Keeps the list's notes beside a parallel vector of row entries, one slot per note, null until
 * that row is first needed. Each change of rows edits both containers at the same positions
 * between Qt's begin and end signals, and drops the note-to-row index before the closing signal,
 * because views may look rows up in answer to it. What a row shows is filled lazily: a stale mark
 * costs nothing until headers() or data() reads the row. Even the const readers therefore write to
 * the mutable caches.
 */
#include "app/View/NoteListModel.h"

#include "app/View/NoteCellLayout.h"
#include "core/Business/Note.h"
#include "core/PlainMarkdown.h"

#include <algorithm>

NoteListModel::NoteListModel(QObject *parent) : QAbstractListModel(parent) {}

void NoteListModel::setNotes(const QList<std::shared_ptr<Note>> &notes) {
    beginResetModel();
    m_notes = notes;
    indexRowsLater();
    // A row's entry is made when the row is first shown: a rebuild of thousands of rows costs
    // no more than the few on screen.
    m_entries.clear();
    // The clear before this matters: resize() alone would keep the old entries, and rows would go
    // on showing the previous notes' texts.
    m_entries.resize(static_cast<size_t>(m_notes.size()));
    endResetModel();
}

// Rows 2, 3 and 7 go in two removals: first 7 alone, then 2 to 3. The numbers must be ascending,
// free of repeats and inside the list, since they are used as given.
void NoteListModel::removeRowsAt(const QList<int> &rows) {
    // From the bottom, so the rows still to remove keep their numbers.
    for (qsizetype end = rows.size(); end > 0;) {
        qsizetype begin = end - 1;
        while (begin > 0 && rows.at(begin - 1) == rows.at(begin) - 1)
            --begin;
        const int first = rows.at(begin);
        const int last = rows.at(end - 1);
        beginRemoveRows({}, first, last);
        m_notes.remove(first, last - first + 1);
        m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
        indexRowsLater();
        endRemoveRows();
        end = begin;
    }
}

// Works from the top, so a row number in the target list is already the right position once the
// runs above it are in. With A, C in the model and A, B, C, D wanted, B goes in at 1 and then D at
// 3.
void NoteListModel::insertNotes(const QList<std::shared_ptr<Note>> &notes, const std::function<bool(const Note *)> &isNew) {
    for (int row = 0; row < notes.size();) {
        if (!isNew(notes.at(row).get())) {
            ++row;
            continue;
        }
        int end = row + 1;
        while (end < notes.size() && isNew(notes.at(end).get()))
            ++end;
        // If a note that isNew calls old is not in the model, the target row can lie past the end;
        // the run is then appended.
        const int at = std::min(row, static_cast<int>(m_notes.size()));
        beginInsertRows({}, at, at + (end - row) - 1);
        // Opens the gap with null pointers in one step, so the rows below shift once for the whole
        // run.
        m_notes.insert(at, end - row, nullptr);
        std::copy(notes.begin() + row, notes.begin() + end, m_notes.begin() + at);
        // unique_ptr cannot be copied, so the empty slots are built aside and moved in.
        std::vector<std::unique_ptr<Entry>> unmade(static_cast<size_t>(end - row));
        m_entries.insert(m_entries.begin() + at, std::make_move_iterator(unmade.begin()),
                         std::make_move_iterator(unmade.end()));
        indexRowsLater();
        endInsertRows();
        row = end;
    }
}

void NoteListModel::moveNote(int from, int to) {
    const int count = static_cast<int>(m_notes.size());
    // Qt does not accept a move of a row onto itself, so equal rows must leave before
    // beginMoveRows().
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // Qt names the destination as the row before which the moved row lands, in the old order.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // Both containers take the final row, unlike Qt's signal. Moving 1 to 3 in A, B, C, D
    // announces destination 4, yet inserts at 3 once B is out, giving A, C, D, B.
    m_notes.move(from, to);
    std::unique_ptr<Entry> entry = std::move(m_entries[static_cast<size_t>(from)]);
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, std::move(entry));
    indexRowsLater();
    endMoveRows();
}

// Works out the whole permutation before the model is touched, so a refusal leaves it unchanged.
// oldOf gives the old row for each new one, newOf the reverse: from A, B, C to C, A, B, oldOf is
// 2, 0, 1 and newOf is 1, 2, 0.
void NoteListModel::reorder(const QList<std::shared_ptr<Note>> &notes) {
    // Each old row, by note, in order: a note listed twice moves both its rows.
    QHash<const Note *, QList<int>> oldRows;
    for (int row = 0; row < m_notes.size(); ++row)
        oldRows[m_notes.at(row).get()].append(row);
    std::vector<int> newOf(static_cast<size_t>(m_notes.size()), -1);
    std::vector<int> oldOf;
    oldOf.reserve(static_cast<size_t>(notes.size()));
    for (const std::shared_ptr<Note> &note : notes) {
        const auto found = oldRows.find(note.get());
        // A note with no old row left to claim is passed over and takes no new row number.
        if (found == oldRows.end() || found->isEmpty())
            continue;
        const int old = found->takeFirst();
        newOf[static_cast<size_t>(old)] = static_cast<int>(oldOf.size());
        oldOf.push_back(old);
    }
    // Only a new order of the same rows: a different set of notes is a caller's mistake.
    if (oldOf.size() != static_cast<size_t>(m_notes.size()))
        return;
    QList<std::shared_ptr<Note>> kept;
    kept.reserve(m_notes.size());
    std::vector<std::unique_ptr<Entry>> entries;
    entries.reserve(oldOf.size());
    for (const int old : oldOf) {
        kept.append(m_notes.at(old));
        entries.push_back(std::move(m_entries[static_cast<size_t>(old)]));
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Fetched only after layoutAboutToBeChanged, because views and selection models may create
    // persistent indexes in answer to that signal.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex &index : persistent)
        moved.append(index.isValid() ? createIndex(newOf[static_cast<size_t>(index.row())], index.column()) : index);
    m_notes = std::move(kept);
    m_entries = std::move(entries);
    indexRowsLater();
    // Has to come before layoutChanged, when views read their persistent indexes again. The size
    // check above ensures that each old row has a new number, so no -1 gets into the moved
    // indexes.
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::shared_ptr<Note> NoteListModel::noteAt(int row) const {
    return row >= 0 && row < m_notes.size() ? m_notes.at(row) : nullptr;
}

std::optional<int> NoteListModel::row(const Note *note) const {
    // One pass serves all lookups until the next row change. It walks from the bottom because
    // insert() replaces a value: a note at rows 2 and 5 is stored as 5, then as 2.
    if (!m_rowsIndexed) {
        m_rows.clear();
        m_rows.reserve(m_notes.size());
        // The first row of a note listed twice is its row.
        for (int row = static_cast<int>(m_notes.size()) - 1; row >= 0; --row)
            m_rows.insert(m_notes.at(row).get(), row);
        m_rowsIndexed = true;
    }
    // The pointer serves only as a key and is not dereferenced, so a note outside the list simply
    // gives none.
    const auto found = m_rows.constFind(note);
    if (found == m_rows.cend())
        return std::nullopt;
    return *found;
}

// The reference points into a separately allocated entry, so it outlives inserts and moves of
// rows, but not the removal of its own row or a setNotes().
const NoteListModel::Headers &NoteListModel::headers(int row) const {
    static const Headers none;
    if (row < 0 || row >= m_notes.size())
        return none;
    Entry &entry = entryAt(row);
    if (entry.stale)
        fill(entry, *m_notes.at(row));
    return entry.headers;
}

// The row must be in range. A new entry starts stale, so headers() fills it on the same call.
NoteListModel::Entry &NoteListModel::entryAt(int row) const {
    std::unique_ptr<Entry> &entry = m_entries[static_cast<size_t>(row)];
    if (!entry)
        entry = std::make_unique<Entry>();
    return *entry;
}

// Compares the raw title and preview with those of the last fill and strips Markdown again only
// where the source changed. The date and the folder flag are taken afresh each time.
void NoteListModel::fill(Entry &entry, const Note &note) const {
    const std::optional<QString> title = note.getTitle();
    // Without a title the row shows neither title nor preview, whatever the text holds.
    const QString preview = title ? note.preview() : QString();
    if (!entry.filled || entry.sourceTitle != title)
        entry.headers.title = title ? PlainMarkdown::plain(*title) : QString();
    if (!entry.filled || entry.sourcePreview != preview)
        entry.headers.preview = PlainMarkdown::plain(preview);
    entry.sourceTitle = title;
    entry.sourcePreview = preview;
    entry.headers.rawPreview = preview;
    entry.headers.date = note.getDateForLabel();
    const std::shared_ptr<Project> project = note.project();
    entry.headers.isInSelectedFolder =
        NoteCellLayout::isInSelectedFolder(m_showSubfolderNotes, m_selectedFolder.get(), project.get());
    entry.filled = true;
    entry.stale = false;
}

// Folders are compared by pointer, so selecting the same one again leaves the entries fresh. A
// real change only marks them; repainting is up to the caller.
void NoteListModel::setSelectedFolder(std::shared_ptr<Project> folder, bool showSubfolderNotes) {
    if (folder == m_selectedFolder && showSubfolderNotes == m_showSubfolderNotes)
        return;
    m_selectedFolder = std::move(folder);
    m_showSubfolderNotes = showSubfolderNotes;
    invalidateHeaders();
}

void NoteListModel::invalidateHeaders() {
    for (const std::unique_ptr<Entry> &entry : m_entries) {
        if (entry)
            entry->stale = true;
    }
}

void NoteListModel::refreshRow(int row) {
    if (row < 0 || row >= m_notes.size())
        return;
    fill(entryAt(row), *m_notes.at(row));
    emit dataChanged(index(row), index(row));
}

// Rows 4, 5 and 9 give two signals, 4 to 5 and 9 alone. Slots not made yet need no mark, as they
// start stale.
void NoteListModel::refreshRowsLater(const QList<int> &rows) {
    for (qsizetype begin = 0; begin < rows.size();) {
        qsizetype end = begin + 1;
        while (end < rows.size() && rows.at(end) == rows.at(end - 1) + 1)
            ++end;
        const int first = rows.at(begin);
        const int last = rows.at(end - 1);
        // A run that reaches outside the list is skipped as a whole.
        if (first >= 0 && last < m_notes.size()) {
            for (int row = first; row <= last; ++row) {
                if (const std::unique_ptr<Entry> &entry = m_entries[static_cast<size_t>(row)])
                    entry->stale = true;
            }
            emit dataChanged(index(first), index(last));
        }
        begin = end;
    }
}

void NoteListModel::refreshDate(int row) {
    if (row < 0 || row >= m_notes.size())
        return;
    Entry &entry = entryAt(row);
    // A stale entry needs the full fill: setting its date alone would leave the other texts old. A
    // fresh one is spared the title and preview work.
    if (entry.stale)
        fill(entry, *m_notes.at(row));
    else
        entry.headers.date = m_notes.at(row)->getDateForLabel();
    emit dataChanged(index(row), index(row), {DateRole});
}

int NoteListModel::rowCount(const QModelIndex &parent) const {
    // The list is flat, so a valid parent, being a row, has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_notes.size());
}

QVariant NoteListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_notes.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return headers(index.row()).title;
    case PreviewRole:
        return headers(index.row()).preview;
    case DateRole:
        return headers(index.row()).date;
    case InSelectedFolderRole:
        return headers(index.row()).isInSelectedFolder;
    default:
        return {};
    }
}

Qt::ItemFlags NoteListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Rows can be dragged out but take no drops, as ItemIsDropEnabled is left out.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}
