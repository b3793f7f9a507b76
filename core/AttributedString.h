#pragma once

#include "core/TextRange.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Text with attribute runs: the mutable attributed string the note model, the Markdown styling
// and the editor share. Offsets are UTF-16 units, as everywhere in TextRange.
//
// Values: an attribute is present when its key maps to a valid QVariant. An invalid QVariant
// (QVariant()) means "absent": adding one removes the key. A marker that must be present but
// carry nothing is stored as QVariant::fromValue(nullptr).
// Two values are equal when they hold the same type and that type's operator== says so (or they
// share one stored object); types without operator== never coalesce, which only costs runs.
//
// Bounds: every range is cut to the text (location to 0...length, the end to location...length,
// a negative length counts as 0). An index outside the text reads as no attributes with an empty
// effective range at the clamped index. Nothing asserts, so a stale range from an older text is
// harmless.
//
// Runs are kept coalesced (no two neighbours with equal attributes), so the stored run at an
// index is the longest range of its full attribute set.
class AttributedString {
public:
    using Attributes = QMap<QString, QVariant>;
    using AttributeVisitor = std::function<void(const QVariant &value, TextRange runRange, bool &stop)>;
    using AttributesVisitor = std::function<void(const Attributes &attributes, TextRange runRange, bool &stop)>;

    AttributedString() = default;
    // An empty text keeps no attributes: there is no character to carry them.
    explicit AttributedString(const QString &text, const Attributes &attributes = {});

    const QString &string() const { return m_text; }
    // Gives back the room edits left spare in the text's buffer: a text kept for long, such as
    // a note's, should cost its characters only.
    void squeeze() { m_text.squeeze(); }
    // Gives the text a buffer no copy shares: the next edit of a shared one copies it whole.
    void unshare() { m_text.detach(); }
    // Takes `same`, which holds the same characters, as the text's buffer.
    void adoptBuffer(QString same) { m_text = std::move(same); }
    qsizetype length() const { return m_text.length(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    // Value of key at index; effectiveRange gets the longest range around index where key has
    // this same value (or is absent throughout), cut to limit when one is given (an empty range
    // at index when index lies outside limit).
    QVariant attribute(const QString &key, qsizetype index, TextRange *effectiveRange = nullptr,
                       std::optional<TextRange> limit = {}) const;
    // All attributes at index; effectiveRange gets the longest range with this same set.
    Attributes attributes(qsizetype index, TextRange *effectiveRange = nullptr) const;

    void addAttribute(const QString &key, const QVariant &value, TextRange range);
    void addAttributes(const Attributes &attributes, TextRange range);
    void setAttributes(const Attributes &attributes, TextRange range);
    void removeAttribute(const QString &key, TextRange range);

    // One span of a restyle: its length and the attributes added over it (as addAttributes
    // adds them), or none.
    struct Restyling {
        qsizetype length = 0;
        const Attributes *added = nullptr;
    };
    // Leaves the text as removeAttribute for each key of `removed` over range, then addAttributes
    // of each span over its part of range (the spans in order from the range's start) would,
    // in one pass over the runs: a code block's thousands of coloured spans are set at once.
    void restyle(TextRange range, const QStringList &removed, const std::vector<Restyling> &spans);

    // Visits the longest runs of key inside range (cut to range), absent runs included with an
    // invalid value. The visitor may edit this string inside the run it was given; the visit
    // then goes on right after the edited run, as if its length had changed accordingly.
    void enumerateAttribute(const QString &key, TextRange range, const AttributeVisitor &visitor,
                            bool reverse = false) const;
    // Visits the runs of equal attribute sets inside range (cut to range); the same editing
    // rule as above holds.
    void enumerateAttributes(TextRange range, const AttributesVisitor &visitor) const;

    // Visits the stored runs inside range (cut to range), in order, with their attributes; a
    // read-only walk without the per-run lookups of the enumerations.
    template <typename Visit>
    void forEachRun(TextRange range, Visit &&visit) const {
        const TextRange r = clamped(range);
        if (r.isEmpty())
            return;
        for (Place place = placeAt(r.location); !isEnd(place) && place.start < r.upperBound(); advance(place)) {
            const qsizetype start = std::max(place.start, r.location);
            const qsizetype end = std::min(place.start + runAt(place).length, r.upperBound());
            visit(runAt(place).attributes, TextRange(start, end - start));
        }
    }

    // A string of `text` with these runs, in order: their lengths add up to the text's and no
    // two neighbours are equal, as forEachRun hands them out. With the edited ranges it makes
    // again a string kept elsewhere in another form.
    static AttributedString fromRuns(const QString &text, std::vector<std::pair<qsizetype, Attributes>> runs,
                                     const QList<TextRange> &editedRanges = {});
    const QList<TextRange> &editedAttributesRanges() const { return m_editedAttributes; }

    // Inserted plain text takes the attributes of the first replaced character; when nothing is
    // replaced, those of the character before the range, or at the start of the text those of
    // the character after it.
    void replaceCharacters(TextRange range, const QString &text);
    // Inserted attributed text keeps its own attributes.
    void replaceCharacters(TextRange range, const AttributedString &text);
    void insert(const AttributedString &text, qsizetype index);
    void append(const AttributedString &text);
    void deleteCharacters(TextRange range);

    AttributedString attributedSubstring(TextRange range) const;

    // Whole paragraphs / lines covering range, terminators included (see LineRange.h).
    TextRange paragraphRange(TextRange range) const;
    TextRange lineRange(TextRange range) const;

    // The ranges whose attributes were set or removed since the last call, disjoint and in text
    // order (many become their union), carried along by later character edits. A text storage
    // redraws only what a styling pass touched.
    QList<TextRange> takeEditedAttributesRanges();
    // Of those ranges, forgets what lies in `range` where the attributes are again those of
    // `before`, a copy of the range taken earlier: a restyle that ends as it began there leaves
    // nothing to redraw.
    void forgetEditsWhereUnchanged(TextRange range, const AttributedString &before);
    // The parts of `range` whose attributes differ from those of `before`, a copy of the range
    // taken earlier, disjoint and in text order.
    QList<TextRange> changedSince(TextRange range, const AttributedString &before) const;

    // Same text and same attributes on every character.
    friend bool operator==(const AttributedString &a, const AttributedString &b);

    // How many runs the walks over any string have stepped across on this thread so far: lets
    // a caller check that a pass's work grows with the text, and no faster.
    static qsizetype runsStepped();

private:
    struct Run {
        qsizetype length;
        Attributes attributes;
    };
    // A chunk's runs, shared by copies of the string until one of them edits the chunk: a copy
    // of a long text (the note keeping what its editor shows, at every key) costs its chunks,
    // not its runs. Every non-const access makes them this copy's own first.
    class SharedRuns {
    public:
        SharedRuns() : m_runs(std::make_shared<std::vector<Run>>()) {}
        SharedRuns(std::vector<Run> runs) : m_runs(std::make_shared<std::vector<Run>>(std::move(runs))) {}
        SharedRuns(std::initializer_list<Run> runs) : SharedRuns(std::vector<Run>(runs)) {}

        const std::vector<Run> &read() const { return *m_runs; }
        std::vector<Run> &edit() {
            if (m_runs.use_count() != 1)
                m_runs = std::make_shared<std::vector<Run>>(*m_runs);
            return *m_runs;
        }

        std::size_t size() const { return read().size(); }
        bool empty() const { return read().empty(); }
        const Run &operator[](std::size_t i) const { return read()[i]; }
        Run &operator[](std::size_t i) { return edit()[i]; }
        std::vector<Run>::const_iterator begin() const { return read().begin(); }
        std::vector<Run>::const_iterator end() const { return read().end(); }
        std::vector<Run>::iterator begin() { return edit().begin(); }
        std::vector<Run>::iterator end() { return edit().end(); }
        const Run &back() const { return read().back(); }
        template <typename... Args>
        auto insert(Args &&...args) { return edit().insert(std::forward<Args>(args)...); }
        template <typename... Args>
        auto erase(Args &&...args) { return edit().erase(std::forward<Args>(args)...); }
        template <typename... Args>
        void assign(Args &&...args) { edit().assign(std::forward<Args>(args)...); }

    private:
        std::shared_ptr<std::vector<Run>> m_runs;
    };
    // Runs are kept in chunks of a bounded size, so an edit moves only its chunk's runs and the
    // chunks' starts, never all runs of a long text.
    struct Chunk {
        qsizetype start = 0;
        qsizetype length = 0;
        SharedRuns runs;
    };
    // Where a run is: its chunk, its index there and its first unit. chunk == chunk count is
    // the end of the text.
    struct Place {
        std::size_t chunk = 0;
        std::size_t run = 0;
        qsizetype start = 0;
    };

    TextRange clamped(TextRange range) const;
    Place placeAt(qsizetype index) const;
    Place endPlace() const;
    bool isEnd(const Place &place) const { return place.chunk >= m_chunks.size(); }
    const Run &runAt(const Place &place) const { return m_chunks[place.chunk].runs[place.run]; }
    Run &runAt(const Place &place) { return m_chunks[place.chunk].runs[place.run]; }
    void advance(Place &place) const;
    bool retreat(Place &place) const;
    void splitAt(qsizetype index);
    void splitLargeChunk(std::size_t chunk);
    void refreshStarts(std::size_t fromChunk);
    void coalesce(qsizetype from, qsizetype to);

    // An attribute edit by what it does, so that runs sharing one attribute set before it share
    // its result too: made once, and a later reader of equal runs (the editor drawing them) can
    // tell them alike by identity.
    struct AttributeEdit {
        enum class Kind { add, addAll, set, remove };
        Kind kind;
        const QString *key = nullptr;
        const QVariant *value = nullptr;
        const Attributes *attributes = nullptr;
        void apply(Attributes &current) const;
        bool changesNothing(const Attributes &current) const;
    };
    struct RecentEdit {
        AttributeEdit::Kind kind = AttributeEdit::Kind::add;
        QString key;
        QVariant value;
        Attributes attributes;
        Attributes from;
        Attributes result;
    };
    // The last few edits' results. Not part of the value: a copy starts without any.
    class RecentEdits {
    public:
        RecentEdits() = default;
        RecentEdits(const RecentEdits &) {}
        RecentEdits &operator=(const RecentEdits &) { return *this; }
        // A string moved from keeps no results it no longer has.
        RecentEdits(RecentEdits &&other) noexcept
            : m_edits(std::move(other.m_edits)), m_filled(std::exchange(other.m_filled, 0)),
              m_next(std::exchange(other.m_next, 0)) {}
        RecentEdits &operator=(RecentEdits &&other) noexcept {
            m_edits = std::move(other.m_edits);
            m_filled = std::exchange(other.m_filled, 0);
            m_next = std::exchange(other.m_next, 0);
            return *this;
        }
        const Attributes *find(const AttributeEdit &edit, const Attributes &from) const;
        // A recent result of this same edit with these same attributes.
        const Attributes *sameResult(const AttributeEdit &edit, const Attributes &result) const;
        void remember(const AttributeEdit &edit, const Attributes &from, const Attributes &result);

    private:
        static bool isSameEdit(const RecentEdit &recent, const AttributeEdit &edit);
        static constexpr std::size_t kept = 8;
        std::unique_ptr<std::array<RecentEdit, kept>> m_edits;
        std::size_t m_filled = 0;
        std::size_t m_next = 0;
    };
    void editAttributes(TextRange range, const AttributeEdit &edit);
    void editRun(Attributes &attributes, const AttributeEdit &edit);
    void replaceRuns(TextRange range, QString text, std::vector<Run> runs);
    void replaceText(TextRange range, const QString &text);
    void spliceRuns(TextRange range, std::vector<Run> runs);
    std::vector<Run> flattenedRuns() const;
    void noteEditedAttributes(TextRange range);
    void moveEditedAttributes(TextRange replaced, qsizetype insertedLength);

    QString m_text;
    QList<TextRange> m_editedAttributes;
    RecentEdits m_recentEdits;
    // Together the chunks' runs cover the text exactly, in order; no chunk is empty.
    std::vector<Chunk> m_chunks;
};
