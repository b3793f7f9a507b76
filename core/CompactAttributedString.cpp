/*
 * Packs an attributed string into a few byte arrays and a list of shared attribute sets, and
 * unpacks it again. Packing walks the runs, interns the attributes of each in a process-wide pool
 * behind a mutex, and writes length and set index as variable-length numbers. The text is then
 * stored as a list of changes over the given fold if that fits, else as UTF-8, deflated if that
 * saves enough. Reading back mirrors the writing step by step, so the order of the numbers in the
 * writers and readers must change together.
 */
#include "core/CompactAttributedString.h"

#include "core/Extensions/SearchFolding.h"
#include "core/TextAttachment.h"

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

using Attributes = AttributedString::Attributes;

// One run's attributes, its attachments held as values.
struct CompactAttributedString::Style {
    // A null attachment reference stays in here as an ordinary value; the others are taken out
    // into the list below.
    Attributes attributes;
    std::vector<std::pair<QString, TextAttachment>> attachments;
    // Covers the attachments too. It picks the pool's bucket and lets unequal sets be told apart
    // early.
    std::size_t hash = 0;

    // Each call makes new attachment objects, so two runs or two expansions never share one
    // through the pool. Without attachments the stored set is handed out as it is.
    Attributes expanded() const {
        if (attachments.empty())
            return attributes;
        Attributes all = attributes;
        for (const auto &[key, attachment] : attachments)
            all.insert(key, QVariant::fromValue(std::make_shared<TextAttachment>(attachment)));
        return all;
    }
};

namespace {

using Style = CompactAttributedString::Style;

// Only text that gains from it is deflated: short notes keep the plain bytes.
constexpr qsizetype deflatedFrom = 256;
constexpr int deflateLevel = 1;

// The types are compared first because QVariant's own comparison may convert, and an int could
// then equal a double. Equal data pointers settle the case of shared storage, also for a type that
// has no comparison registered.
bool sameValue(const QVariant &a, const QVariant &b) {
    return a.metaType() == b.metaType() && (a.constData() == b.constData() || a == b);
}

// Images are compared by cache key, not by pixels: copies of one image match, while the same
// picture loaded twice does not and merely gives two sets.
bool sameAttachment(const TextAttachment &a, const TextAttachment &b) {
    return a.imageName == b.imageName && a.bounds == b.bounds && a.image.cacheKey() == b.image.cacheKey();
}

bool sameStyle(const Style &a, const Style &b) {
    // The size checks are also what keeps the walks below, which advance in both containers but
    // test the end of one, within bounds.
    if (a.hash != b.hash || a.attributes.size() != b.attributes.size() || a.attachments.size() != b.attachments.size())
        return false;
    for (auto i = a.attributes.cbegin(), j = b.attributes.cbegin(); i != a.attributes.cend(); ++i, ++j) {
        if (i.key() != j.key() || !sameValue(i.value(), j.value()))
            return false;
    }
    for (std::size_t i = 0; i < a.attachments.size(); ++i) {
        if (a.attachments[i].first != b.attachments[i].first ||
            !sameAttachment(a.attachments[i].second, b.attachments[i].second))
            return false;
    }
    return true;
}

// Equal values must hash equally, but unequal ones may collide, since sameStyle decides. So a type
// not listed here adds just its type id, and colours that differ below eight bits a channel share
// a hash.
std::size_t valueHash(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
        return qHash(value.toInt());
    case QMetaType::Bool:
        return qHash(value.toBool());
    case QMetaType::QString:
        return qHash(value.toString());
    case QMetaType::QUrl:
        return qHash(value.toUrl());
    case QMetaType::QColor:
        return qHash(value.value<QColor>().rgba64().toArgb32());
    default:
        return std::size_t(value.typeId());
    }
}

// Splits a run's attributes into plain values and copies of the attachments, and hashes both on
// the way. The hash is chained, so it depends on the order in which the entries are visited.
Style styleOf(const Attributes &attributes) {
    Style style;
    const QMetaType attachmentType = QMetaType::fromType<TextAttachmentRef>();
    std::size_t hash = 0;
    for (auto entry = attributes.cbegin(); entry != attributes.cend(); ++entry) {
        hash = qHashMulti(hash, entry.key());
        if (entry.value().metaType() == attachmentType) {
            // A null reference fails this test and falls through to be hashed and kept as a plain
            // value.
            if (const TextAttachmentRef attachment = entry.value().value<TextAttachmentRef>()) {
                style.attachments.emplace_back(entry.key(), *attachment);
                hash = qHashMulti(hash, attachment->imageName, attachment->image.cacheKey());
                continue;
            }
        }
        hash = qHashMulti(hash, valueHash(entry.value()));
    }
    // The attachments out, or every run that has one would be a set of its own.
    style.attributes = attributes;
    for (const auto &attachment : style.attachments)
        style.attributes.remove(attachment.first);
    style.hash = hash;
    return style;
}

// The sets the compact strings draw from, each kept while a string uses it. Bounded: past the
// limit a set is a string's own.
class StylePool {
public:
    static StylePool &shared() {
        static StylePool pool;
        return pool;
    }

    // Gives back the pool's equal set if a string still uses one, else a new one. The pool holds
    // weak pointers, so a set lives as long as the strings that own it; dead entries met on the
    // way are erased and taken off the count.
    std::shared_ptr<const Style> intern(Style style) {
        const std::lock_guard guard(m_lock);
        std::vector<std::weak_ptr<const Style>> &bucket = m_buckets[style.hash];
        for (auto kept = bucket.begin(); kept != bucket.end();) {
            std::shared_ptr<const Style> used = kept->lock();
            if (!used) {
                kept = bucket.erase(kept);
                --m_count;
                continue;
            }
            if (sameStyle(*used, style))
                return used;
            ++kept;
        }
        auto made = std::make_shared<const Style>(std::move(style));
        if (m_count >= limit)
            dropUnused();
        // The sweep may take the bucket away.
        if (m_count < limit) {
            // Looked up anew by hash, because the reference taken above may dangle after the
            // sweep.
            m_buckets[made->hash].push_back(made);
            ++m_count;
        }
        return made;
    }

private:
    // Needs the lock held by the caller. The count is rebuilt from the buckets that remain.
    void dropUnused() {
        for (auto bucket = m_buckets.begin(); bucket != m_buckets.end();) {
            std::erase_if(bucket->second, [](const std::weak_ptr<const Style> &kept) { return kept.expired(); });
            bucket = bucket->second.empty() ? m_buckets.erase(bucket) : std::next(bucket);
        }
        m_count = 0;
        for (const auto &bucket : m_buckets)
            m_count += bucket.second.size();
    }

    // Counts kept entries, including expired ones that no search or sweep has reached yet.
    static constexpr std::size_t limit = 4096;
    std::mutex m_lock;
    std::unordered_map<std::size_t, std::vector<std::weak_ptr<const Style>>> m_buckets;
    std::size_t m_count = 0;
};

// Seven bits a byte, the lowest first, with the high bit set while more follow: 300 becomes 0xAC,
// 0x02, and a number below 128 takes one byte.
void putNumber(QByteArray &out, std::size_t number) {
    for (; number >= 0x80; number >>= 7)
        out.append(char(0x80 | (number & 0x7F)));
    out.append(char(number));
}

// Reads what putNumber wrote and leaves the pointer just behind it. There is no end check, so the
// pointer must stand at the start of a complete number.
std::size_t takeNumber(const char *&at) {
    std::size_t number = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = std::uint8_t(*at++);
        number |= std::size_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return number;
    }
}

// What tells `string` from `folded`, its fold in UTF-8, as a list of changes, each after the
// number of fold bytes that are the text's own ASCII characters: a run of capitals (2 x count),
// or a stretch of other characters (2 x count + 1, the length of its fold, its UTF-16 units).
// Absent when the fold is not the text's. A stretch folds alone: it lies between ASCII
// characters, which fold alone.
std::optional<QByteArray> changesFrom(const QString &string, const QByteArray &folded) {
    // For "aBC" over the fold "abc" the changes are 1 and 4: one plain byte, then a run of two
    // capitals. A stretch of one unit whose fold takes one byte is written as 3, 1 and the two
    // bytes of the unit.
    QByteArray changes;
    const auto *units = reinterpret_cast<const char16_t *>(string.utf16());
    const qsizetype size = string.size();
    const char *fold = folded.constData();
    const qsizetype foldSize = folded.size();
    // Both are positions in the fold: the byte due next, and the end of the last change, from
    // which plain bytes are counted.
    qsizetype at = 0, plainFrom = 0;
    for (qsizetype i = 0; i < size;) {
        const char16_t c = units[i];
        if (c < 0x80 && !(c >= u'A' && c <= u'Z')) {
            if (at >= foldSize || fold[at] != char(c))
                return std::nullopt;
            ++i;
            ++at;
            continue;
        }
        // Zero when this change directly follows another or starts the text.
        putNumber(changes, std::size_t(at - plainFrom));
        if (c < 0x80) {
            const qsizetype from = i;
            for (; i < size && units[i] >= u'A' && units[i] <= u'Z'; ++i, ++at) {
                // An ASCII capital and its small letter are 32 apart; string() subtracts the same
                // 32.
                if (at >= foldSize || fold[at] != char(units[i] + 32))
                    return std::nullopt;
            }
            putNumber(changes, std::size_t(i - from) << 1);
        } else {
            qsizetype end = i;
            while (end < size && units[end] >= 0x80)
                ++end;
            const QByteArray stretch = foldForSearch(QString(reinterpret_cast<const QChar *>(units + i), end - i)).toUtf8();
            // The size is tested first so that memcmp stays inside the fold.
            if (stretch.size() > foldSize - at || std::memcmp(fold + at, stretch.constData(), size_t(stretch.size())) != 0)
                return std::nullopt;
            putNumber(changes, (std::size_t(end - i) << 1) | 1);
            putNumber(changes, std::size_t(stretch.size()));
            // The units go in as raw memory, since the fold cannot give the original characters
            // back.
            changes.append(reinterpret_cast<const char *>(units + i), (end - i) * qsizetype(sizeof(char16_t)));
            at += stretch.size();
            i = end;
        }
        plainFrom = at;
    }
    // Fold bytes left over mean that it belongs to a different text.
    if (at != foldSize)
        return std::nullopt;
    // Of the exact size: shrunk in place, the rest would stay behind it as a small free piece.
    return QByteArray(changes.constData(), changes.size());
}

} // namespace

std::optional<CompactAttributedString> CompactAttributedString::of(const AttributedString &text, const QByteArray &folded) {
    const QString &string = text.string();
    // toUtf8 would put a replacement character in place of a lone surrogate, and the text would
    // not come back the same.
    if (!QStringView(string).isValidUtf16())
        return std::nullopt;
    CompactAttributedString compact;
    compact.m_length = string.size();
    compact.m_edited = text.editedAttributesRanges();

    bool fits = true;
    QByteArray runs;
    // The sets met so far, as the runs hold them: runs sharing one set ask the pool once.
    std::vector<std::pair<Attributes, std::uint32_t>> met;
    text.forEachRun(TextRange(0, string.size()), [&](const Attributes &attributes, TextRange run) {
        if (run.length > qsizetype(std::numeric_limits<std::uint32_t>::max())) {
            // The return leaves just this callback; the flag makes the whole call answer absent
            // once the walk is over.
            fits = false;
            return;
        }
        // Shared storage proves equality without comparing entries. The copies held in the list
        // keep that storage alive, so a match cannot come from reused memory.
        const auto same = std::find_if(met.cbegin(), met.cend(),
                                       [&](const auto &seen) { return seen.first.isSharedWith(attributes); });
        std::uint32_t index = 0;
        if (same != met.cend()) {
            index = same->second;
        } else {
            std::shared_ptr<const Style> style = StylePool::shared().intern(styleOf(attributes));
            // Comparing pointers is enough, as the pool gives equal sets one pointer. Past its
            // limit equal sets may be listed twice, which costs space but expands the same.
            const auto kept = std::find(compact.m_styles.cbegin(), compact.m_styles.cend(), style);
            // For a set not found this is the current size, the very place where push_back puts
            // it.
            index = std::uint32_t(kept - compact.m_styles.cbegin());
            if (kept == compact.m_styles.cend())
                compact.m_styles.push_back(std::move(style));
            // A long styled text meets many sets: only the recent ones are looked through.
            if (met.size() >= 16)
                met.erase(met.begin());
            met.emplace_back(attributes, index);
        }
        // Length first, then index, as expanded() reads them.
        putNumber(runs, std::size_t(run.length));
        putNumber(runs, index);
        ++compact.m_runCount;
    });
    if (!fits)
        return std::nullopt;
    // Of the exact size, so that no free tail stays behind it.
    compact.m_runs = QByteArray(runs.constData(), runs.size());
    compact.m_styles.shrink_to_fit();

    if (!folded.isEmpty()) {
        if (std::optional<QByteArray> changes = changesFrom(string, folded)) {
            // Shares the caller's bytes instead of copying them. Returning from here means that a
            // text over a fold is never deflated as well.
            compact.m_text = folded;
            compact.m_overFold = true;
            compact.m_changes = std::move(*changes);
            return compact;
        }
    }
    const QByteArray utf8 = string.toUtf8();
    if (utf8.size() >= deflatedFrom) {
        QByteArray deflated = qCompress(utf8, deflateLevel);
        // Deflated bytes must save more than an eighth: 800 bytes of UTF-8 have to shrink below
        // 700.
        if (deflated.size() < utf8.size() - utf8.size() / 8) {
            compact.m_text = std::move(deflated);
            compact.m_deflated = true;
        }
    }
    // Of the exact size, as the changes over a fold are.
    const QByteArray &kept = compact.m_deflated ? compact.m_text : utf8;
    // The copy is complete before the assignment, which matters because the source may be m_text
    // itself.
    compact.m_text = QByteArray(kept.constData(), kept.size());
    return compact;
}

QString CompactAttributedString::string() const {
    if (m_overFold) {
        // Left uninitialized because the plain bytes, capitals and stretches together write each
        // of the m_length units once.
        QString out(m_length, Qt::Uninitialized);
        char16_t *to = reinterpret_cast<char16_t *>(out.data());
        const char *fold = m_text.constData();
        // Turns fold bytes, ASCII here, into one unit each, lowered by 0 for plain characters or
        // by 32 to restore capitals, and moves both pointers on.
        const auto widen = [&](std::size_t count, char16_t less) {
            for (std::size_t i = 0; i < count; ++i)
                *to++ = char16_t(char16_t(std::uint8_t(*fold++)) - less);
        };
        const char *change = m_changes.constData();
        const char *const changesEnd = change + m_changes.size();
        while (change < changesEnd) {
            widen(takeNumber(change), 0);
            const std::size_t kind = takeNumber(change);
            if (kind & 1) {
                const std::size_t units = kind >> 1;
                // Steps over the folded form of the stretch; its original units follow in the
                // changes.
                fold += takeNumber(change);
                // Copied as bytes because the units may lie at an odd address after the
                // variable-length numbers.
                std::memcpy(to, change, units * sizeof(char16_t));
                change += units * sizeof(char16_t);
                to += units;
            } else {
                widen(kind >> 1, 32);
            }
        }
        // The characters after the last change have no entry of their own; with no changes at all
        // this is the whole text.
        widen(std::size_t(m_text.constData() + m_text.size() - fold), 0);
        return out;
    }
    // A byte order mark at the start is a character of the text, as any other.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(m_deflated ? qUncompress(m_text) : m_text);
}

AttributedString CompactAttributedString::expanded() const {
    std::vector<std::pair<qsizetype, Attributes>> runs;
    runs.reserve(m_runCount);
    const char *at = m_runs.constData();
    for (std::uint32_t i = 0; i < m_runCount; ++i) {
        // Taken in a statement of its own, before the index: the order in which the arguments of
        // one call are evaluated is not fixed.
        const auto length = qsizetype(takeNumber(at));
        runs.emplace_back(length, m_styles[takeNumber(at)]->expanded());
    }
    return AttributedString::fromRuns(string(), std::move(runs), m_edited);
}

// Answers from the sets without expanding the string. Each listed set belongs to at least one run,
// and attachment keys are looked up apart since they were taken out of the attributes.
bool CompactAttributedString::hasAttribute(const QString &key) const {
    for (const auto &style : m_styles) {
        if (style->attributes.contains(key))
            return true;
        for (const auto &attachment : style->attachments) {
            if (attachment.first == key)
                return true;
        }
    }
    return false;
}

// A fold shared with others is counted here in full.
std::size_t CompactAttributedString::heapBytes() const {
    return std::size_t(m_text.capacity()) + std::size_t(m_changes.capacity()) + std::size_t(m_runs.capacity()) +
           m_styles.capacity() * sizeof(std::shared_ptr<const Style>) + std::size_t(m_edited.capacity()) * sizeof(TextRange);
}
