/*
 * Keeps a text together with the attribute sets that lie over stretches of it, and edits the two
 * in step. The characters are one string; the attributes are runs, each a length and a set,
 * grouped into chunks that know their start, so a lookup searches the chunks and then walks inside
 * one. Attribute edits split runs at the ends of the range, change the runs between and merge
 * equal neighbours. Text edits either change one run's length or splice new runs in, then replace
 * the characters and merge. A sorted list of ranges with edited attributes is kept alongside,
 * shifted by text edits and emptied when it is taken.
 */
#include "core/AttributedString.h"

#include "core/Extensions/ClampedRange.h"
#include "core/Extensions/LineRange.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>

using Attributes = AttributedString::Attributes;

namespace {

// Stricter than QVariant's own comparison, which converts between number types: an int 1 and a
// double 1.0 would compare equal there, but count as different attributes here.
bool sameValue(const QVariant &a, const QVariant &b) {
    if (a.metaType() != b.metaType())
        return false;
    // Both types are the same by now, so one invalid value means two. Values that share their
    // storage are equal without a look at the contents.
    if (!a.isValid() || a.constData() == b.constData())
        return true;
    return a == b;
}

// Compared where it is stored: a walk over many runs makes no copy of each run's value.
bool holdsValue(const Attributes &attributes, const QString &key, const QVariant &value) {
    const auto stored = attributes.constFind(key);
    // An absent key matches an invalid value, so a caller can also ask whether a run lacks the
    // attribute.
    return stored == attributes.cend() ? !value.isValid() : sameValue(*stored, value);
}

// Runs often share one set, so the pointer test settles most of the cheap cases before any value
// is compared. The walk in step relies on both maps listing their keys in sorted order.
bool sameAttributes(const Attributes &a, const Attributes &b) {
    if (a.isSharedWith(b))
        return true;
    // Equal sizes also keep j from running past its end, since the loop tests only i.
    if (a.size() != b.size())
        return false;
    for (auto i = a.cbegin(), j = b.cbegin(); i != a.cend(); ++i, ++j) {
        if (i.key() != j.key() || !sameValue(i.value(), j.value()))
            return false;
    }
    return true;
}

// Invalid values mean "absent" and are never stored.
Attributes withoutAbsent(Attributes attributes) {
    // Comparison counts entries, so a stored invalid value would make a set differ from one that
    // simply lacks the key.
    attributes.removeIf([](const auto &entry) { return !entry.value().isValid(); });
    return attributes;
}

} // namespace

namespace {
// Runs per chunk: a chunk splits in halves beyond twice this.
constexpr std::size_t chunkRuns = 64;
// One instruction per step: the library is loaded with the program, never opened later.
thread_local qsizetype stepsTaken __attribute__((tls_model("initial-exec"))) = 0;
}

// Counts the calls of advance and retreat on the calling thread, over all strings; the walk inside
// placeAt is not counted.
qsizetype AttributedString::runsStepped() {
    return stepsTaken;
}

AttributedString::AttributedString(const QString &text, const Attributes &attributes) : m_text(text) {
    // Empty text gets no chunk at all, and the attributes given with it are dropped: a run of
    // length zero must not exist.
    if (!m_text.isEmpty())
        m_chunks.push_back(Chunk{0, m_text.length(), {Run{m_text.length(), withoutAbsent(attributes)}}});
}

// Builds the string from finished runs without going through the edit methods. Neighbours are not
// merged and invalid values not filtered out, so the caller must pass runs already in that form,
// and edited ranges that are sorted and apart, as the binary search in noteEditedAttributes needs.
AttributedString AttributedString::fromRuns(const QString &text, std::vector<std::pair<qsizetype, Attributes>> runs,
                                            const QList<TextRange> &editedRanges) {
    AttributedString result;
    result.m_text = text;
    if (text.isEmpty())
        return result;
    std::vector<Run> stored;
    stored.reserve(runs.size());
    qsizetype covered = 0;
    for (auto &[length, attributes] : runs) {
        // A run without length would share its start with the next one and break the lookup by
        // position.
        if (length <= 0)
            continue;
        covered += length;
        stored.push_back(Run{length, std::move(attributes)});
    }
    // Runs that do not cover the text exactly are not this text's: it keeps none.
    if (covered != text.length())
        return AttributedString(text);
    result.m_chunks.push_back(Chunk{0, text.length(), std::move(stored)});
    // All runs went into a single chunk first; this cuts it to the usual size. Starts are worked
    // out there, so no refresh is needed.
    result.splitLargeChunk(0);
    result.m_editedAttributes = editedRanges;
    return result;
}

TextRange AttributedString::clamped(TextRange range) const {
    return clampedRange(range, length());
}

// The run holding index; needs 0 <= index < length().
AttributedString::Place AttributedString::placeAt(qsizetype index) const {
    // Finds the first chunk that starts after index; the one before it holds index. With starts 0,
    // 100 and 250, index 100 finds the third chunk and steps back to the second. The first chunk
    // starts at 0, so there is one to step back to.
    const auto it = std::upper_bound(m_chunks.begin(), m_chunks.end(), index,
                                     [](qsizetype i, const Chunk &chunk) { return i < chunk.start; });
    Place place;
    place.chunk = std::size_t(it - m_chunks.begin()) - 1;
    const Chunk &chunk = m_chunks[place.chunk];
    // From whichever end of the chunk is nearer.
    if (index - chunk.start <= chunk.length / 2) {
        place.start = chunk.start;
        // The comparison is "not past index" because a run's end belongs to the next run: with
        // runs of 4 and 6, index 4 lies in the second.
        while (place.start + chunk.runs[place.run].length <= index) {
            place.start += chunk.runs[place.run].length;
            ++place.run;
        }
    } else {
        // Starts on the last run, whose start is the chunk's end less its own length, and goes
        // back until a run starts at or before index.
        place.run = chunk.runs.size() - 1;
        place.start = chunk.start + chunk.length - chunk.runs[place.run].length;
        while (place.start > index) {
            --place.run;
            place.start -= chunk.runs[place.run].length;
        }
    }
    return place;
}

// The same place that advance reaches from the last run, so walks and lookups at the end of the
// text agree.
AttributedString::Place AttributedString::endPlace() const {
    return Place{m_chunks.size(), 0, length()};
}

// Must not be called at the end place, where there is no run to step over.
void AttributedString::advance(Place &place) const {
    ++stepsTaken;
    place.start += runAt(place).length;
    // Stepping to run 0 of the next chunk assumes that it has one, which is why emptied chunks are
    // erased wherever runs are removed.
    if (++place.run == m_chunks[place.chunk].runs.size()) {
        ++place.chunk;
        place.run = 0;
    }
}

// Moves to the run before; false at the first run.
bool AttributedString::retreat(Place &place) const {
    ++stepsTaken;
    if (place.run == 0) {
        if (place.chunk == 0)
            return false;
        --place.chunk;
        // One past the last run for the moment; the decrement below makes it the last. This also
        // makes the step back from the end place work.
        place.run = m_chunks[place.chunk].runs.size();
    }
    --place.run;
    place.start -= runAt(place).length;
    return true;
}

// Makes a run start at index (0...length()).
void AttributedString::splitAt(qsizetype index) {
    // The two ends of the text are run boundaries already, and placeAt could not look up length().
    if (index <= 0 || index >= length())
        return;
    const Place place = placeAt(index);
    if (place.start == index)
        return;
    Chunk &chunk = m_chunks[place.chunk];
    Run &run = chunk.runs[place.run];
    // The tail is measured before the run is shortened. Cutting a run of 10 at offset 4 leaves 4
    // and a tail of 6 with the same attribute set. The chunk's length and the later starts stay
    // right, as the total is unchanged.
    Run tail{run.length - (index - place.start), run.attributes};
    run.length = index - place.start;
    // The insertion may move the runs in memory, so run must not be used after it. Places found
    // before the split may be out of date as well.
    chunk.runs.insert(chunk.runs.begin() + qsizetype(place.run) + 1, std::move(tail));
    splitLargeChunk(place.chunk);
}

// Splits an overgrown chunk into chunks of chunkRuns runs.
void AttributedString::splitLargeChunk(std::size_t index) {
    // At most 128 runs stay together. A chunk of 129 becomes parts of 64, 64 and 1, and the gap
    // between the two limits keeps it from being split again at the next few insertions.
    if (m_chunks[index].runs.size() <= 2 * chunkRuns)
        return;
    std::vector<Run> runs = std::move(m_chunks[index].runs.edit());
    std::vector<Chunk> parts;
    qsizetype start = m_chunks[index].start;
    for (std::size_t first = 0; first < runs.size(); first += chunkRuns) {
        const std::size_t last = std::min(runs.size(), first + chunkRuns);
        Chunk part;
        part.start = start;
        part.runs.assign(std::make_move_iterator(runs.begin() + qsizetype(first)),
                          std::make_move_iterator(runs.begin() + qsizetype(last)));
        for (const Run &run : part.runs)
            part.length += run.length;
        // Parts follow one another from the old start and cover the same length, so the chunks
        // behind keep their starts.
        start += part.length;
        parts.push_back(std::move(part));
    }
    m_chunks[index] = std::move(parts.front());
    // Inserting may move all chunks in memory, so callers must not keep a reference to a chunk
    // across this call.
    m_chunks.insert(m_chunks.begin() + qsizetype(index) + 1, std::make_move_iterator(parts.begin() + 1),
                    std::make_move_iterator(parts.end()));
}

// Sums the starts again from fromChunk on, trusting the start and length of the chunk before it.
// An index equal to the number of chunks is allowed and changes nothing, which lets callers pass
// "the one after" without a test.
void AttributedString::refreshStarts(std::size_t fromChunk) {
    qsizetype start = fromChunk == 0 || fromChunk > m_chunks.size()
                          ? 0
                          : m_chunks[fromChunk - 1].start + m_chunks[fromChunk - 1].length;
    for (std::size_t i = fromChunk; i < m_chunks.size(); ++i) {
        m_chunks[i].start = start;
        start += m_chunks[i].length;
    }
}

// Merges neighbours with equal attributes where a run boundary lies in from...to.
void AttributedString::coalesce(qsizetype from, qsizetype to) {
    if (m_chunks.empty())
        return;
    // Begins one character before from, so that the run left of a boundary exactly at from is
    // compared too. The clamp needs at least one character, which holds once there are chunks.
    Place place = placeAt(std::clamp<qsizetype>(from - 1, 0, length() - 1));
    while (true) {
        Place next = place;
        advance(next);
        if (isEnd(next) || next.start > to)
            return;
        // Only a pair that differs moves the walk on. After a merge place stays where it is, so
        // three equal runs in a row become one.
        if (!sameAttributes(runAt(place).attributes, runAt(next).attributes)) {
            place = next;
            continue;
        }
        const qsizetype merged = runAt(next).length;
        runAt(place).length += merged;
        Chunk &nextChunk = m_chunks[next.chunk];
        nextChunk.runs.erase(nextChunk.runs.begin() + qsizetype(next.run));
        // Within one chunk the merged length stays where it was. Across two it changes hands: if
        // 0...100 takes a run of 20 from 100...150, the chunks become 0...120 and 120...150, and
        // no later start changes.
        if (next.chunk != place.chunk) {
            m_chunks[place.chunk].length += merged;
            nextChunk.length -= merged;
            nextChunk.start += merged;
            if (nextChunk.runs.empty())
                m_chunks.erase(m_chunks.begin() + qsizetype(next.chunk));
        }
    }
}

void AttributedString::AttributeEdit::apply(Attributes &current) const {
    switch (kind) {
    case Kind::add:
        current.insert(*key, *value);
        break;
    case Kind::addAll:
        // Entries with an invalid value take their key away instead of storing it, so one edit can
        // both add and remove.
        for (auto it = attributes->cbegin(); it != attributes->cend(); ++it) {
            if (it.value().isValid())
                current.insert(it.key(), it.value());
            else
                current.remove(it.key());
        }
        break;
    case Kind::set:
        current = *attributes;
        break;
    case Kind::remove:
        current.remove(*key);
        break;
    }
}

// Must agree with apply in each case: a true answer makes the callers skip the edit, so a wrong
// one would lose it.
bool AttributedString::AttributeEdit::changesNothing(const Attributes &current) const {
    switch (kind) {
    case Kind::add:
        return holdsValue(current, *key, *value);
    case Kind::remove:
        return !current.contains(*key);
    case Kind::addAll:
        for (auto it = attributes->cbegin(); it != attributes->cend(); ++it) {
            if (!holdsValue(current, it.key(), it.value()))
                return false;
        }
        return true;
    case Kind::set:
        return sameAttributes(current, *attributes);
    }
    return false;
}

// Compares only what the kind uses. The kinds themselves must have been found equal by the caller,
// as find and sameResult do first.
bool AttributedString::RecentEdits::isSameEdit(const RecentEdit &recent, const AttributeEdit &edit) {
    switch (edit.kind) {
    case AttributeEdit::Kind::add:
        return recent.key == *edit.key && sameValue(recent.value, *edit.value);
    case AttributeEdit::Kind::remove:
        return recent.key == *edit.key;
    case AttributeEdit::Kind::addAll:
    case AttributeEdit::Kind::set:
        return sameAttributes(recent.attributes, *edit.attributes);
    }
    return false;
}

const Attributes *AttributedString::RecentEdits::find(const AttributeEdit &edit, const Attributes &from) const {
    for (std::size_t i = 0; i < m_filled; ++i) {
        const RecentEdit &recent = (*m_edits)[i];
        // The starting set is compared by sharing alone, which costs a pointer test. The entry's
        // own copy keeps that set alive and unaltered, so the test cannot match a newer set at the
        // same address.
        if (recent.kind == edit.kind && recent.from.isSharedWith(from) && isSameEdit(recent, edit))
            return &recent.result;
    }
    return nullptr;
}

const Attributes *AttributedString::RecentEdits::sameResult(const AttributeEdit &edit, const Attributes &result) const {
    for (std::size_t i = 0; i < m_filled; ++i) {
        const RecentEdit &recent = (*m_edits)[i];
        // Here the starting sets may differ: red text made bold and bold red text made bold again
        // end in equal sets. The result is compared by value, with the size first as the cheap
        // test.
        if (recent.kind == edit.kind && recent.result.size() == result.size() && isSameEdit(recent, edit) &&
            sameAttributes(recent.result, result))
            return &recent.result;
    }
    return nullptr;
}

void AttributedString::RecentEdits::remember(const AttributeEdit &edit, const Attributes &from, const Attributes &result) {
    // The entries are allocated only when there is a first edit to remember.
    if (!m_edits)
        m_edits = std::make_unique<std::array<RecentEdit, kept>>();
    RecentEdit &recent = (*m_edits)[m_next];
    // The entries form a ring, so the oldest is overwritten. When m_next returns to 0 every slot
    // has been used, and m_filled stays at kept from then on.
    m_next = (m_next + 1) % kept;
    m_filled = std::max(m_filled, m_next == 0 ? kept : m_next);
    recent.kind = edit.kind;
    recent.key = edit.key ? *edit.key : QString();
    recent.value = edit.value ? *edit.value : QVariant();
    recent.attributes = edit.attributes ? *edit.attributes : Attributes();
    recent.from = from;
    recent.result = result;
}

void AttributedString::editRun(Attributes &attributes, const AttributeEdit &edit) {
    // Every run gets the one stored set: already shared.
    if (edit.kind == AttributeEdit::Kind::set) {
        edit.apply(attributes);
        return;
    }
    // An edit that changes nothing keeps the set the run had.
    if (edit.changesNothing(attributes))
        return;
    // A long range over many runs of one shared set makes the changed set once; the later runs
    // take that same set and go on sharing it.
    if (const Attributes *result = m_recentEdits.find(edit, attributes)) {
        attributes = *result;
        return;
    }
    // Taken before apply changes the set in place. The entry needs the set as it was, or find
    // could not recognise the next run that has it.
    const Attributes from = attributes;
    edit.apply(attributes);
    // Equal sets made apart by one edit are made one again.
    if (const Attributes *same = m_recentEdits.sameResult(edit, attributes))
        attributes = *same;
    // Comes after the exchange for an equal set, so that later hits hand out the shared one.
    m_recentEdits.remember(edit, from, attributes);
}

void AttributedString::editAttributes(TextRange range, const AttributeEdit &edit) {
    const TextRange r = clamped(range);
    if (r.isEmpty())
        return;
    // Noted before it is known whether the edit changes anything, so a range that was set to what
    // it already had is reported too.
    noteEditedAttributes(r);
    // Inside one stored run, the common case of a styling step: no splitting where nothing
    // changes or the range is the whole run.
    Place place = placeAt(r.location);
    Run &run = runAt(place);
    if (r.upperBound() <= place.start + run.length) {
        // Leaves before any split, so repeating a style does not cut runs that would only be
        // merged again.
        if (edit.changesNothing(run.attributes))
            return;
        // The whole run changes in place, yet it may now equal a neighbour, so the merge is still
        // needed.
        if (place.start == r.location && run.length == r.length) {
            editRun(run.attributes, edit);
            coalesce(r.location, r.upperBound());
            return;
        }
    }
    splitAt(r.location);
    splitAt(r.upperBound());
    // Looked up again, because the splits may have moved runs and chunks. Adding a key to 3...5 of
    // a run 0...10 gives runs of 3, 2 and 5, and only the middle one is edited.
    for (place = placeAt(r.location); !isEnd(place) && place.start < r.upperBound(); advance(place))
        editRun(runAt(place).attributes, edit);
    coalesce(r.location, r.upperBound());
}

// A full copy in text order without the chunk bounds, so the result does not change when the
// string does.
std::vector<AttributedString::Run> AttributedString::flattenedRuns() const {
    std::vector<Run> runs;
    for (const Chunk &chunk : m_chunks)
        runs.insert(runs.end(), chunk.runs.begin(), chunk.runs.end());
    return runs;
}

namespace {

// A QString drops units at its front without moving the rest, and keeps that room for text put
// in front: so an edit moves whichever side of it is shorter, and a keystroke near the start
// of a long note moves the few units before it, not the megabytes after it.
void removeUnits(QString &units, qsizetype at, qsizetype count) {
    // Compares the units before the removed ones with those after. Equal sides take the plain
    // removal.
    if (at >= units.size() - at - count) {
        units.remove(at, count);
        return;
    }
    QChar *data = units.data();
    // Shifts the front right over the removed units, then drops as many at the start. Removing 2
    // units at 1 from "abcdef" gives "abadef" and then "adef". The two areas may overlap, hence
    // memmove.
    std::memmove(static_cast<void *>(data + count), data, std::size_t(at) * sizeof(QChar));
    units.remove(0, count);
}

void insertUnits(QString &units, qsizetype at, const QString &inserted) {
    if (at >= units.size() - at) {
        units.insert(at, inserted);
        return;
    }
    // Makes room at the front, slides the first units back into it and fills the gap. Putting "X"
    // at 1 into "abcd" goes through "Xabcd" and "aabcd" to "aXbcd".
    units.prepend(inserted);
    // Fetched after the prepend, which may have moved the text in memory.
    QChar *data = units.data();
    std::memmove(static_cast<void *>(data), data + inserted.size(), std::size_t(at) * sizeof(QChar));
    std::copy(inserted.cbegin(), inserted.cend(), data + at);
}

} // namespace

// QString::replace with another length builds a whole new string; removing and inserting move
// only one side of the range, in place: a keystroke in a long note copies no megabytes.
void AttributedString::replaceText(TextRange range, const QString &text) {
    // With equal lengths nothing on either side moves, so the units are simply overwritten.
    if (range.length == text.size()) {
        m_text.replace(range.location, range.length, text);
        return;
    }
    if (range.length > 0)
        removeUnits(m_text, range.location, range.length);
    if (!text.isEmpty())
        insertUnits(m_text, range.location, text);
}

// Replaces the clamped range by text whose runs (covering text, in order) are given.
void AttributedString::replaceRuns(TextRange range, QString text, std::vector<Run> runs) {
    const qsizetype delta = text.length() - range.length;
    moveEditedAttributes(range, text.length());

    // Typing and deleting inside one run only change its length.
    if (!m_chunks.empty()) {
        // An insertion looks at the run of the character before it, so typing at a boundary
        // extends the run on the left; at the very start it looks at the first character. A
        // replacement looks at the first character it replaces.
        const qsizetype probe = range.isEmpty() && range.location > 0 ? range.location - 1
                                                                       : std::min(range.location, length() - 1);
        const Place place = placeAt(probe);
        const Run &run = runAt(place);
        const qsizetype runEnd = place.start + run.length;
        const bool inside = range.location >= place.start && range.upperBound() <= runEnd;
        // No runs means a pure deletion, which suits whatever run it lies in.
        const bool sameAttributesAsRun =
            runs.empty() || (runs.size() == 1 && sameAttributes(runs.front().attributes, run.attributes));
        // Deleting all of a run, say 4...9 of a run 4...9, must not leave it with length zero.
        // That case goes to the splice below, which removes it and lets its neighbours merge.
        const bool runSurvives = !runs.empty() || range.location > place.start || range.upperBound() < runEnd;
        if (inside && sameAttributesAsRun && runSurvives) {
            runAt(place).length += delta;
            m_chunks[place.chunk].length += delta;
            // The chunk itself keeps its start; only the ones behind it shift. No merge is needed,
            // as no attribute set changed and no run vanished.
            refreshStarts(place.chunk + 1);
            replaceText(range, text);
            return;
        }
    }

    // The order matters: splicing measures range against the old text, while the merge works on
    // positions in the new one, so the characters are replaced in between.
    spliceRuns(range, std::move(runs));
    replaceText(range, text);
    coalesce(range.location, range.location + text.length());
}

// The runs over range (of the text as it is) become `runs`, put into the chunk where the range
// starts; the characters stay as they are.
void AttributedString::spliceRuns(TextRange range, std::vector<Run> runs) {
    // With boundaries at both ends the loop below removes whole runs only, and their lengths add
    // up to exactly range.length.
    splitAt(range.location);
    splitAt(range.upperBound());
    // No run starts at the end of the text, so placeAt cannot be asked there.
    Place place = range.location < length() ? placeAt(range.location) : endPlace();
    // Out with the replaced runs...
    qsizetype removed = 0;
    while (removed < range.length) {
        Chunk &chunk = m_chunks[place.chunk];
        std::size_t last = place.run;
        while (last < chunk.runs.size() && removed < range.length) {
            removed += chunk.runs[last].length;
            chunk.length -= chunk.runs[last].length;
            ++last;
        }
        chunk.runs.erase(chunk.runs.begin() + qsizetype(place.run), chunk.runs.begin() + qsizetype(last));
        if (chunk.runs.empty()) {
            // The next chunk slides into this index, so place stands at its first run without
            // being moved. A chunk is emptied only when place.run was 0.
            m_chunks.erase(m_chunks.begin() + qsizetype(place.chunk));
        } else if (place.run == chunk.runs.size()) {
            // The tail of this chunk is gone; what is left to remove goes on at the front of the
            // next.
            ++place.chunk;
            place.run = 0;
        }
    }
    // ...and in with the new ones, into the chunk where the range starts.
    if (!runs.empty()) {
        // Nothing is left, either because the text was empty or because all of it was replaced.
        if (m_chunks.empty()) {
            m_chunks.push_back(Chunk{});
            place = Place{};
        } else if (place.chunk == m_chunks.size()) {
            // Past the last run: the new ones are appended to the last chunk instead of opening
            // another.
            place.chunk = m_chunks.size() - 1;
            place.run = m_chunks.back().runs.size();
        }
        Chunk &chunk = m_chunks[place.chunk];
        for (const Run &run : runs)
            chunk.length += run.length;
        chunk.runs.insert(chunk.runs.begin() + qsizetype(place.run), std::make_move_iterator(runs.begin()),
                          std::make_move_iterator(runs.end()));
        splitLargeChunk(place.chunk);
    }
    // Removal may have shortened the chunk before place as well, so the sums restart one earlier.
    // Until here the starts may be out of date.
    refreshStarts(place.chunk == 0 ? 0 : place.chunk - 1);
}

// Replaces styles over a range in one pass: the removed keys go first, then each span's attributes
// are laid on, so a key in both ends with the span's value. Spans lie end to end from the start of
// the range; characters behind the last one only lose the removed keys.
void AttributedString::restyle(TextRange range, const QStringList &removed, const std::vector<Restyling> &spans) {
    const TextRange r = clamped(range);
    if (r.isEmpty())
        return;
    noteEditedAttributes(r);

    // Neighbouring spans over runs of one shared attribute set give a few distinct results,
    // made once each: the last ones made are kept with what they were made from.
    struct Made {
        bool filled = false;
        Attributes from;
        const Attributes *added = nullptr;
        Attributes result;
    };
    std::array<Made, 16> made;
    std::size_t nextMade = 0;
    const auto edited = [&](const Attributes &from, const Attributes *added) {
        for (const Made &m : made) {
            // Additions are recognised by their address, so spans share a result only if they
            // point to the same set. That set must stay unchanged during the call.
            if (m.filled && m.added == added && m.from.isSharedWith(from))
                return m.result;
        }
        Attributes result = from;
        for (const QString &key : removed) {
            // Asked first because removing from a shared map copies it even if the key is missing.
            // A run with nothing to change thus goes on sharing its set.
            if (result.contains(key))
                result.remove(key);
        }
        if (added) {
            for (auto it = added->cbegin(); it != added->cend(); ++it) {
                if (it.value().isValid())
                    result.insert(it.key(), it.value());
                else if (result.contains(it.key()))
                    result.remove(it.key());
            }
        }
        made[nextMade] = Made{true, from, added, result};
        nextMade = (nextMade + 1) % made.size();
        return result;
    };

    // The new runs over the range, from the old ones and the spans, then put in at once.
    std::vector<Run> fresh;
    std::size_t span = 0;
    qsizetype spanEnd = r.location + (spans.empty() ? r.length : spans.front().length);
    Place place = placeAt(r.location);
    for (qsizetype at = r.location; at < r.upperBound();) {
        // Passes finished spans and those of length zero. With spans of 4 and 3 over 0...10,
        // spanEnd goes 4, 7 and then 10, the end of the range, where added is null.
        while (spanEnd <= at && span < spans.size()) {
            ++span;
            spanEnd += span < spans.size() ? spans[span].length : r.upperBound() - spanEnd;
        }
        const Attributes *added = span < spans.size() ? spans[span].added : nullptr;
        const qsizetype runStop = place.start + runAt(place).length;
        // Each piece ends at the nearest of old run, span and range, so one old set and one span
        // apply to the whole of it. A span reaching past the range is cut off here.
        const qsizetype stop = std::min({runStop, spanEnd, r.upperBound()});
        Attributes attributes = edited(runAt(place).attributes, added);
        if (!fresh.empty() && sameAttributes(fresh.back().attributes, attributes))
            fresh.back().length += stop - at;
        else
            fresh.push_back(Run{stop - at, std::move(attributes)});
        at = stop;
        // The stored runs are only read during this loop, which keeps place valid; the new ones
        // wait in fresh.
        if (at >= runStop)
            advance(place);
    }
    spliceRuns(r, std::move(fresh));
    // Equal pieces inside were joined while they were made; this is for the boundaries with the
    // runs before and after the range.
    coalesce(r.location, r.upperBound());
}

namespace {
// Past this many separate edited ranges one range over all of them serves as well. Scattered
// edits (search marks over a long note) stay apart below it, so only their blocks are redrawn.
constexpr qsizetype editedRangesKept = 1024;

void normalize(QList<TextRange> &ranges) {
    // Joined first, since the union of the first and the last covers everything between only when
    // the list is in order.
    ranges = joinedRanges(std::move(ranges));
    if (ranges.size() > editedRangesKept)
        ranges = {ranges.first().unionWith(ranges.last())};
}
}

void AttributedString::noteEditedAttributes(TextRange range) {
    // Styling edits the same stretch many times over: most edits fall inside the last range.
    QList<TextRange> &ranges = m_editedAttributes;
    if (!ranges.isEmpty() && ranges.last().contains(range))
        return;
    // The ranges are sorted and apart: the new one joins those it meets, in one pass.
    const auto before = [](const TextRange &kept, qsizetype location) { return kept.upperBound() < location; };
    // Ranges that merely touch count as meeting. With 0...3 and 8...10 kept, a new 3...8 starts at
    // the first, takes in both and leaves the single range 0...10.
    const qsizetype first = std::lower_bound(ranges.cbegin(), ranges.cend(), range.location, before) - ranges.cbegin();
    qsizetype last = first;
    TextRange joined = range;
    while (last < ranges.size() && ranges.at(last).location <= joined.upperBound())
        joined = joined.unionWith(ranges.at(last++));
    if (first == last) {
        ranges.insert(first, joined);
    } else {
        ranges[first] = joined;
        // The joined range sits in the first slot; the others it took in are removed.
        ranges.remove(first + 1, last - first - 1);
    }
    if (ranges.size() > editedRangesKept)
        ranges = {ranges.first().unionWith(ranges.last())};
}

// Keeps the edited ranges on the same characters: after the replaced range they move, over it
// they grow to cover what was inserted.
void AttributedString::moveEditedAttributes(TextRange replaced, qsizetype insertedLength) {
    if (m_editedAttributes.isEmpty())
        return;
    const qsizetype delta = insertedLength - replaced.length;
    for (TextRange &edited : m_editedAttributes) {
        if (edited.location >= replaced.upperBound()) {
            edited.location += delta;
        } else if (edited.upperBound() > replaced.location) {
            // If 4...9 is replaced by 2 units, an edited range 6...7 becomes 4...6: its own end
            // would fall to 4, so the end of the inserted text counts. A pure deletion over it
            // leaves length zero.
            const qsizetype end = std::max(edited.upperBound() + delta, replaced.location + insertedLength);
            edited.location = std::min(edited.location, replaced.location);
            edited.length = std::max<qsizetype>(0, end - edited.location);
        }
    }
    // Ranges that were apart may touch or overlap now, and noteEditedAttributes needs them apart.
    normalize(m_editedAttributes);
}

// Here before is the stretch as it was, so its index 0 stands for range.location. Edited ranges
// inside the stretch are replaced by what really differs, those outside stay. If the lengths
// differ nothing can be matched up, and the list is left alone.
void AttributedString::forgetEditsWhereUnchanged(TextRange range, const AttributedString &before) {
    const TextRange r = clamped(range);
    if (m_editedAttributes.isEmpty() || r.isEmpty() || before.length() != r.length)
        return;
    QList<TextRange> kept = rangesWithout(m_editedAttributes, r);
    kept.append(changedSince(r, before));
    normalize(kept);
    m_editedAttributes = kept;
}

// Compares attributes only, not characters. When the two lengths differ the whole range counts as
// changed.
QList<TextRange> AttributedString::changedSince(TextRange range, const AttributedString &before) const {
    const TextRange r = clamped(range);
    if (r.isEmpty())
        return {};
    if (before.length() != r.length)
        return {r};
    QList<TextRange> changed;
    // Both run lists walked side by side: each step ends where either run does.
    Place mine = placeAt(r.location);
    Place theirs = before.isEmpty() ? before.endPlace() : before.placeAt(0);
    qsizetype at = 0;
    while (at < r.length && !isEnd(mine) && !before.isEnd(theirs)) {
        // Both ends are offsets from the start of the range, so they can be compared. Runs ending
        // at 4 and 10 against 6 and 10 give the steps 0...4, 4...6 and 6...10.
        const qsizetype mineEnd = mine.start + runAt(mine).length - r.location;
        const qsizetype theirsEnd = theirs.start + before.runAt(theirs).length;
        const qsizetype end = std::min({mineEnd, theirsEnd, r.length});
        if (!sameAttributes(runAt(mine).attributes, before.runAt(theirs).attributes)) {
            // Differing steps that follow one another are reported as one range.
            if (!changed.isEmpty() && changed.last().upperBound() == r.location + at)
                changed.last().length += end - at;
            else
                changed.append(TextRange(r.location + at, end - at));
        }
        at = end;
        if (mineEnd == end)
            advance(mine);
        if (theirsEnd == end)
            before.advance(theirs);
    }
    return changed;
}

QList<TextRange> AttributedString::takeEditedAttributesRanges() {
    // Taking the list empties it, so each edit is reported once.
    QList<TextRange> edited = std::exchange(m_editedAttributes, {});
    QList<TextRange> result;
    for (const TextRange &range : std::as_const(edited)) {
        const TextRange r = clamped(range);
        // Deleting text can leave ranges of length zero, which tell the caller nothing.
        if (!r.isEmpty())
            result.append(r);
    }
    return result;
}

QVariant AttributedString::attribute(const QString &key, qsizetype index, TextRange *effectiveRange,
                                     std::optional<TextRange> limit) const {
    // Outside the text there is no value, and the range is an empty one at the nearest end.
    if (index < 0 || index >= length()) {
        if (effectiveRange)
            *effectiveRange = TextRange(std::clamp<qsizetype>(index, 0, length()), 0);
        return {};
    }
    const Place place = placeAt(index);
    const QVariant value = runAt(place).attributes.value(key);
    if (!effectiveRange)
        return value;

    const TextRange bounds = limit ? clamped(*limit) : TextRange(0, length());
    // The value is still returned when index lies outside limit; only the range is empty.
    if (!bounds.contains(index)) {
        *effectiveRange = TextRange(index, 0);
        return value;
    }
    qsizetype first = place.start;
    // Neighbouring runs differ as sets but may agree on this key, so the range grows over them.
    // With one value of the key on 0...4 and 4...9, where only the second has a link, asking at 5
    // gives 0...9. A run without the key extends the same way.
    for (Place before = place; before.start > bounds.location && retreat(before) &&
                               holdsValue(runAt(before).attributes, key, value);)
        first = before.start;
    Place after = place;
    advance(after);
    while (!isEnd(after) && after.start < bounds.upperBound() && holdsValue(runAt(after).attributes, key, value))
        advance(after);
    // The walks stop at whole runs, so both ends may lie beyond the bounds and are cut to them.
    const TextRange longest(first, after.start - first);
    *effectiveRange = *longest.intersection(bounds);
    return value;
}

Attributes AttributedString::attributes(qsizetype index, TextRange *effectiveRange) const {
    if (index < 0 || index >= length()) {
        if (effectiveRange)
            *effectiveRange = TextRange(std::clamp<qsizetype>(index, 0, length()), 0);
        return {};
    }
    const Place place = placeAt(index);
    // One stored run is enough here, because edits leave no neighbours with equal sets.
    if (effectiveRange)
        *effectiveRange = TextRange(place.start, runAt(place).length);
    return runAt(place).attributes;
}

void AttributedString::addAttribute(const QString &key, const QVariant &value, TextRange range) {
    // Handled as a removal, which keeps invalid values out of the stored sets.
    if (!value.isValid()) {
        removeAttribute(key, range);
        return;
    }
    editAttributes(range, AttributeEdit{AttributeEdit::Kind::add, &key, &value});
}

void AttributedString::addAttributes(const Attributes &attributes, TextRange range) {
    editAttributes(range, AttributeEdit{AttributeEdit::Kind::addAll, nullptr, nullptr, &attributes});
}

void AttributedString::setAttributes(const Attributes &attributes, TextRange range) {
    // The edit holds only pointers, so this set must live until editAttributes returns. All runs
    // in the range then share it.
    const Attributes stored = withoutAbsent(attributes);
    editAttributes(range, AttributeEdit{AttributeEdit::Kind::set, nullptr, nullptr, &stored});
}

void AttributedString::removeAttribute(const QString &key, TextRange range) {
    editAttributes(range, AttributeEdit{AttributeEdit::Kind::remove, &key});
}

void AttributedString::enumerateAttribute(const QString &key, TextRange range, const AttributeVisitor &visitor,
                                          bool reverse) const {
    const TextRange r = clamped(range);
    qsizetype start = r.location;
    qsizetype end = r.upperBound();
    bool stop = false;
    // The length is read again each time, because the visitor may have edited the text.
    while (!stop && start < std::min(end, length())) {
        const TextRange bounds(start, std::min(end, length()) - start);
        TextRange run;
        const QVariant value = attribute(key, reverse ? bounds.upperBound() - 1 : start, &run, bounds);
        const qsizetype before = length();
        visitor(value, run, stop);
        // An edit inside the run shifts only what follows it.
        const qsizetype delta = length() - before;
        if (reverse) {
            // What lies before the run has not moved, so going backwards needs no correction.
            end = run.location;
        } else {
            // If the visitor puts 2 units into a run 3...7, the next run starts at 9 instead of 7,
            // and the end of the range moves along by 2.
            start = std::max<qsizetype>(run.upperBound() + delta, 0);
            end += delta;
        }
    }
}

void AttributedString::enumerateAttributes(TextRange range, const AttributesVisitor &visitor) const {
    const TextRange r = clamped(range);
    qsizetype start = r.location;
    qsizetype end = r.upperBound();
    bool stop = false;
    while (!stop && start < std::min(end, length())) {
        TextRange stored;
        const Attributes current = attributes(start, &stored);
        // The stored run may reach beyond the range on either side; the visitor gets only the part
        // that is still to be visited.
        const TextRange run = stored.intersection(TextRange(start, end - start)).value_or(TextRange(start, 0));
        const qsizetype before = length();
        visitor(current, run, stop);
        const qsizetype delta = length() - before;
        start = std::max<qsizetype>(run.upperBound() + delta, 0);
        end += delta;
    }
}

void AttributedString::replaceCharacters(TextRange range, const QString &text) {
    const TextRange r = clamped(range);
    if (r.isEmpty() && text.isEmpty())
        return;
    std::vector<Run> runs;
    if (!text.isEmpty()) {
        // New text takes the attributes of the first replaced character, or of the character
        // before an insertion, or of the first one when put at the start. In an empty string it
        // has none. This matches the character replaceRuns looks at, so plain typing takes its
        // short path.
        Attributes inherited;
        if (!isEmpty())
            inherited = runAt(placeAt(r.isEmpty() ? std::max<qsizetype>(r.location - 1, 0) : r.location)).attributes;
        runs.push_back(Run{text.length(), inherited});
    }
    replaceRuns(r, text, std::move(runs));
}

void AttributedString::replaceCharacters(TextRange range, const AttributedString &text) {
    const TextRange r = clamped(range);
    if (r.isEmpty() && text.isEmpty())
        return;
    // Copies first: text may be this very string.
    replaceRuns(r, text.m_text, text.flattenedRuns());
}

void AttributedString::insert(const AttributedString &text, qsizetype index) {
    // An index outside the text is clamped by the call.
    replaceCharacters(TextRange(index, 0), text);
}

void AttributedString::append(const AttributedString &text) {
    replaceCharacters(TextRange(length(), 0), text);
}

void AttributedString::deleteCharacters(TextRange range) {
    // Empty text brings no runs, so this is a pure removal.
    replaceCharacters(range, QString());
}

AttributedString AttributedString::attributedSubstring(TextRange range) const {
    const TextRange r = clamped(range);
    AttributedString result;
    result.m_text = m_text.mid(r.location, r.length);
    if (r.isEmpty())
        return result;
    std::vector<Run> runs;
    for (Place place = placeAt(r.location); !isEnd(place) && place.start < r.upperBound(); advance(place)) {
        // The first and last runs are cut to the range; the ones between are taken whole, sharing
        // their sets. The edited ranges are not carried over.
        const qsizetype start = std::max(place.start, r.location);
        const qsizetype end = std::min(place.start + runAt(place).length, r.upperBound());
        runs.push_back(Run{end - start, runAt(place).attributes});
    }
    result.m_chunks.push_back(Chunk{0, r.length, std::move(runs)});
    result.splitLargeChunk(0);
    return result;
}

TextRange AttributedString::paragraphRange(TextRange range) const {
    // The leading colons pick the free function; without them the name would mean this method.
    return ::paragraphRange(m_text, range);
}

TextRange AttributedString::lineRange(TextRange range) const {
    return ::lineRange(m_text, range);
}

bool operator==(const AttributedString &a, const AttributedString &b) {
    // The edited ranges play no part in equality, only text and attributes.
    if (a.m_text != b.m_text)
        return false;
    // Both are coalesced, so equal texts have equal run sequences, however they are chunked.
    AttributedString::Place i = a.m_text.isEmpty() ? a.endPlace() : a.placeAt(0);
    AttributedString::Place j = b.m_text.isEmpty() ? b.endPlace() : b.placeAt(0);
    for (; !a.isEnd(i) && !b.isEnd(j); a.advance(i), b.advance(j)) {
        const AttributedString::Run &x = a.runAt(i);
        const AttributedString::Run &y = b.runAt(j);
        if (x.length != y.length || !sameAttributes(x.attributes, y.attributes))
            return false;
    }
    // Both walks must end together, so a leftover run on either side means they are different.
    return a.isEnd(i) && b.isEnd(j);
}
