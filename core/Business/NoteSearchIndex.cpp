#include "core/Business/NoteSearchIndex.h"

#include "core/Business/Note.h"
#include "core/Business/NoteSearchRevision.h"
#include "core/Business/Project.h"
#include "core/BackgroundPause.h"
#include "core/Extensions/CacheFetch.h"
#include "core/Operation.h"
#include "core/UserDefaultsManagement.h"

#include <QHash>

#include <algorithm>

namespace {

// How many answers are kept: the texts a Backspace goes back through.
constexpr size_t answersKept = 4;
// How many notes ahead a scan fetches the text it reads then.
constexpr size_t fetchAhead = 8;

} // namespace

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
    m_answers.clear();
    indexFolders();
}

void NoteSearchIndex::indexFolders() {
    m_folders.clear();
    QHash<const Project *, qint32> places;
    const Project *last = nullptr;
    qint32 lastPlace = -1;
    for (Entry &entry : m_entries) {
        const Project *folder = entry.fields.project.get();
        // Notes come folder by folder, so most are of the folder of the note before.
        if (folder != last) {
            last = folder;
            lastPlace = -1;
            if (folder) {
                const auto found = places.constFind(folder);
                if (found != places.cend()) {
                    lastPlace = *found;
                } else {
                    lastPlace = qint32(m_folders.size());
                    places.insert(folder, lastPlace);
                    m_folders.push_back(folder);
                }
            }
        }
        entry.folder = lastPlace;
    }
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
    // Besides the entries, an answer depends on the folders' state and on one setting: both are
    // part of what an answer is kept for.
    std::vector<SearchQuery::FolderFit> folders;
    folders.reserve(m_folders.size());
    for (const Project *folder : m_folders)
        folders.push_back(query.folderFit(*folder));
    const bool inlineTags = !query.tags.isEmpty() && UserDefaultsManagement::inlineTags();
    // A to-do search reads the notes' styled texts, which the entries do not follow.
    const bool keep = query.type != SidebarItemType::Todo;
    const auto answerOf = [&](const std::vector<qint32> &positions) {
        NoteList result;
        result.reserve(qsizetype(positions.size()));
        // The answers share the snapshot's one count: taking each note's own count would touch
        // thousands of notes scattered through memory for every keystroke.
        for (const qint32 at : positions)
            result.emplaceBack(notes, notes->at(at).get());
        return result;
    };
    const auto kept = std::find_if(m_answers.begin(), m_answers.end(), [&](const Answer &answer) {
        return answer.sorted == sorted && answer.inlineTags == inlineTags && answer.folders == folders &&
               answer.query == query;
    });
    if (keep && kept != m_answers.end()) {
        std::rotate(kept, kept + 1, m_answers.end());
        return answerOf(m_answers.back().positions);
    }
    std::optional<std::vector<qint32>> positions = scan(query, folders, operation, sorted);
    if (!positions)
        return {};
    NoteList result = answerOf(*positions);
    if (keep) {
        if (m_answers.size() >= answersKept)
            m_answers.erase(m_answers.begin());
        m_answers.push_back({query, sorted, inlineTags, std::move(folders), std::move(*positions)});
    }
    return result;
}

std::optional<std::vector<qint32>> NoteSearchIndex::scan(const SearchQuery &query,
                                                         const std::vector<SearchQuery::FolderFit> &folders,
                                                         const Operation *operation, bool sorted) const {
    const std::vector<FoldedTerm> terms = query.searchTerms();
    const bool readsText = !query.filter.isEmpty();
    std::vector<qint32> hits;
    // Room for every note: a letter typed first fits nearly all of them.
    hits.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (operation && (i & 1023) == 0 && operation->isCancelled())
            return std::nullopt;
        if (readsText && i + fetchAhead < m_entries.size())
            fetchIntoCache(m_entries[i + fetchAhead].fields.firstRead());
        const Entry &entry = m_entries[i];
        if (entry.folder >= 0 && query.isFit(entry.fields, *entry.note, folders[size_t(entry.folder)], terms))
            hits.push_back(qint32(i));
    }
    if (!sorted)
        return hits;
    std::vector<const NoteSortKeys *> keys;
    keys.reserve(hits.size());
    for (const qint32 hit : hits)
        keys.push_back(&m_entries[size_t(hit)].sortKeys);
    std::optional<std::vector<qint32>> order = NoteSortKeys::order(keys, query, operation);
    if (!order)
        return std::nullopt;
    for (qint32 &at : *order)
        at = hits[size_t(at)];
    return order;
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
