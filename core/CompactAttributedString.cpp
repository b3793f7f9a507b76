#include "core/CompactAttributedString.h"

#include "core/TextAttachment.h"

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <mutex>
#include <unordered_map>

using Attributes = AttributedString::Attributes;

// One run's attributes, its attachments held as values.
struct CompactAttributedString::Style {
    Attributes attributes;
    std::vector<std::pair<QString, TextAttachment>> attachments;
    std::size_t hash = 0;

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

bool sameValue(const QVariant &a, const QVariant &b) {
    return a.metaType() == b.metaType() && (a.constData() == b.constData() || a == b);
}

bool sameAttachment(const TextAttachment &a, const TextAttachment &b) {
    return a.imageName == b.imageName && a.bounds == b.bounds && a.image.cacheKey() == b.image.cacheKey();
}

bool sameStyle(const Style &a, const Style &b) {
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

Style styleOf(const Attributes &attributes) {
    Style style;
    const QMetaType attachmentType = QMetaType::fromType<TextAttachmentRef>();
    std::size_t hash = 0;
    for (auto entry = attributes.cbegin(); entry != attributes.cend(); ++entry) {
        hash = qHashMulti(hash, entry.key());
        if (entry.value().metaType() == attachmentType) {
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
            m_buckets[made->hash].push_back(made);
            ++m_count;
        }
        return made;
    }

private:
    void dropUnused() {
        for (auto bucket = m_buckets.begin(); bucket != m_buckets.end();) {
            std::erase_if(bucket->second, [](const std::weak_ptr<const Style> &kept) { return kept.expired(); });
            bucket = bucket->second.empty() ? m_buckets.erase(bucket) : std::next(bucket);
        }
        m_count = 0;
        for (const auto &bucket : m_buckets)
            m_count += bucket.second.size();
    }

    static constexpr std::size_t limit = 4096;
    std::mutex m_lock;
    std::unordered_map<std::size_t, std::vector<std::weak_ptr<const Style>>> m_buckets;
    std::size_t m_count = 0;
};

} // namespace

std::optional<CompactAttributedString> CompactAttributedString::of(const AttributedString &text) {
    const QString &string = text.string();
    if (!QStringView(string).isValidUtf16())
        return std::nullopt;
    CompactAttributedString compact;
    compact.m_length = string.size();
    compact.m_edited = text.editedAttributesRanges();

    bool fits = true;
    // The sets met so far, as the runs hold them: runs sharing one set ask the pool once.
    std::vector<std::pair<Attributes, std::uint32_t>> met;
    text.forEachRun(TextRange(0, string.size()), [&](const Attributes &attributes, TextRange run) {
        if (run.length > qsizetype(std::numeric_limits<std::uint32_t>::max())) {
            fits = false;
            return;
        }
        const auto same = std::find_if(met.cbegin(), met.cend(),
                                       [&](const auto &seen) { return seen.first.isSharedWith(attributes); });
        std::uint32_t index = 0;
        if (same != met.cend()) {
            index = same->second;
        } else {
            std::shared_ptr<const Style> style = StylePool::shared().intern(styleOf(attributes));
            const auto kept = std::find(compact.m_styles.cbegin(), compact.m_styles.cend(), style);
            index = std::uint32_t(kept - compact.m_styles.cbegin());
            if (kept == compact.m_styles.cend())
                compact.m_styles.push_back(std::move(style));
            // A long styled text meets many sets: only the recent ones are looked through.
            if (met.size() >= 16)
                met.erase(met.begin());
            met.emplace_back(attributes, index);
        }
        compact.m_runs.push_back(Run{std::uint32_t(run.length), index});
    });
    if (!fits)
        return std::nullopt;
    compact.m_runs.shrink_to_fit();
    compact.m_styles.shrink_to_fit();

    const QByteArray utf8 = string.toUtf8();
    if (utf8.size() >= deflatedFrom) {
        QByteArray deflated = qCompress(utf8, deflateLevel);
        if (deflated.size() < utf8.size() - utf8.size() / 8) {
            compact.m_text = std::move(deflated);
            compact.m_deflated = true;
        }
    }
    if (!compact.m_deflated)
        compact.m_text = utf8;
    compact.m_text.squeeze();
    return compact;
}

QString CompactAttributedString::string() const {
    // A byte order mark at the start is a character of the text, as any other.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(m_deflated ? qUncompress(m_text) : m_text);
}

AttributedString CompactAttributedString::expanded() const {
    std::vector<std::pair<qsizetype, Attributes>> runs;
    runs.reserve(m_runs.size());
    for (const Run &run : m_runs)
        runs.emplace_back(qsizetype(run.length), m_styles[run.style]->expanded());
    return AttributedString::fromRuns(string(), std::move(runs), m_edited);
}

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

std::size_t CompactAttributedString::heapBytes() const {
    return std::size_t(m_text.capacity()) + m_runs.capacity() * sizeof(Run) +
           m_styles.capacity() * sizeof(std::shared_ptr<const Style>) + std::size_t(m_edited.capacity()) * sizeof(TextRange);
}
