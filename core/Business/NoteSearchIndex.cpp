#include "core/Business/NoteSearchIndex.h"

#include "core/Business/Note.h"
#include "core/Business/NoteSearchRevision.h"
#include "core/Business/SearchQuery.h"
#include "core/BackgroundPause.h"
#include "core/Operation.h"

#include <QHash>

NoteSearchIndex::~NoteSearchIndex() {
    m_folding.cancelAllOperations();
}

NoteSearchIndex::Entry NoteSearchIndex::entryOf(const Note &note) {
    // The revision first: a change made while the fields are copied moves it on again.
    Entry entry;
    entry.note = &note;
    entry.revision = note.searchRevision();
    note.copySearchFields(&entry.fields, &entry.sortKeys);
    return entry;
}

void NoteSearchIndex::sync(const NoteList &notes, std::uint64_t listRevision) {
    // Both only grow, so their sum moves whenever either does.
    const std::uint64_t changes = noteSearchChanges() + noteOrderChanges();
    const bool sameList = m_synced && listRevision == m_listRevision && qsizetype(m_entries.size()) == notes.size();
    if (sameList && changes == m_changesSeen)
        return;
    if (sameList) {
        for (qsizetype i = 0; i < notes.size(); ++i) {
            Entry &entry = m_entries[size_t(i)];
            if (entry.revision != entry.note->searchRevision())
                entry = entryOf(*entry.note);
        }
    } else {
        // Revisions are unique across notes, so an entry is reused only for the very note it
        // was copied from, whatever address a later note was given.
        QHash<const Note *, size_t> previous;
        previous.reserve(qsizetype(m_entries.size()));
        for (size_t i = 0; i < m_entries.size(); ++i)
            previous.insert(m_entries[i].note, i);
        std::vector<Entry> entries;
        entries.reserve(size_t(notes.size()));
        for (const auto &note : notes) {
            const auto found = previous.constFind(note.get());
            if (found != previous.cend() && m_entries[*found].revision == note->searchRevision()) {
                entries.push_back(std::move(m_entries[*found]));
                // A list set from outside may hold a note twice.
                previous.erase(found);
            } else {
                entries.push_back(entryOf(*note));
            }
        }
        m_entries = std::move(entries);
        m_listRevision = listRevision;
        m_synced = true;
    }
    m_changesSeen = changes;
}

void NoteSearchIndex::refresh(const NoteList &notes, std::uint64_t listRevision) {
    const std::lock_guard lock(m_lock);
    sync(notes, listRevision);
    foldLater(notes);
}

NoteSearchIndex::NoteList NoteSearchIndex::fitting(const std::shared_ptr<const NoteList> &notes, std::uint64_t listRevision,
                                                  const SearchQuery &query, const Operation *operation, bool sorted) {
    const std::lock_guard lock(m_lock);
    sync(*notes, listRevision);
    foldLater(*notes);
    NoteList result;
    // Room for every note: a letter typed first fits nearly all of them, and growing would copy
    // each answer's count again.
    result.reserve(notes->size());
    std::vector<qint32> hits;
    if (sorted)
        hits.reserve(size_t(notes->size()));
    for (qsizetype i = 0; i < notes->size(); ++i) {
        if (operation && (i & 1023) == 0 && operation->isCancelled())
            return result;
        const Entry &entry = m_entries[size_t(i)];
        if (!query.isFit(entry.fields, *entry.note))
            continue;
        // The answers share the snapshot's one count: taking each note's own count would touch
        // thousands of notes scattered through memory for every keystroke.
        if (sorted)
            hits.push_back(qint32(i));
        else
            result.emplaceBack(notes, notes->at(i).get());
    }
    if (!sorted)
        return result;
    std::vector<const NoteSortKeys *> keys;
    keys.reserve(hits.size());
    for (const qint32 hit : hits)
        keys.push_back(&m_entries[size_t(hit)].sortKeys);
    if (const std::optional<std::vector<qint32>> order = NoteSortKeys::order(keys, query, operation)) {
        for (const qint32 at : *order)
            result.emplaceBack(notes, notes->at(hits[size_t(at)]).get());
    }
    return result;
}

void NoteSearchIndex::foldLater(const NoteList &notes) {
    if (m_folding.operationCount() > 0)
        return;
    std::vector<std::weak_ptr<Note>> unfolded;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const NoteSearchFields &fields = m_entries[i].fields;
        if (!fields.folded && !fields.text.isEmpty())
            unfolded.push_back(notes.at(qsizetype(i)));
    }
    if (unfolded.empty())
        return;
    m_folding.addOperation(std::make_shared<Operation>([unfolded = std::move(unfolded)](Operation &operation) {
        const auto carryOn = [&] {
            BackgroundPause::yield();
            return !operation.isCancelled();
        };
        for (const std::weak_ptr<Note> &weak : unfolded) {
            if (!carryOn())
                return;
            if (const std::shared_ptr<Note> note = weak.lock())
                note->refreshFoldedSearchText(carryOn);
        }
    }));
}
