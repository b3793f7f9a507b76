#include "core/AttributedString.h"

#include "core/Extensions/ClampedRange.h"
#include "core/Extensions/LineRange.h"

#include <algorithm>
#include <array>
#include <iterator>

using Attributes = AttributedString::Attributes;

namespace {

bool sameValue(const QVariant &a, const QVariant &b) {
    if (a.metaType() != b.metaType())
        return false;
    if (!a.isValid() || a.constData() == b.constData())
        return true;
    return a == b;
}

bool sameAttributes(const Attributes &a, const Attributes &b) {
    if (a.isSharedWith(b))
        return true;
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
    attributes.removeIf([](const auto &entry) { return !entry.value().isValid(); });
    return attributes;
}

} // namespace

AttributedString::AttributedString(const QString &text, const Attributes &attributes) : m_text(text) {
    if (!m_text.isEmpty())
        m_runs.push_back(Run{0, withoutAbsent(attributes)});
}

TextRange AttributedString::clamped(TextRange range) const {
    return clampedRange(range, length());
}

// Index of the run holding index; needs 0 <= index < length().
std::size_t AttributedString::runIndexAt(qsizetype index) const {
    const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                     [](qsizetype i, const Run &run) { return i < run.start; });
    return std::size_t(it - m_runs.begin()) - 1;
}

qsizetype AttributedString::runEnd(std::size_t runIndex) const {
    return runIndex + 1 < m_runs.size() ? m_runs[runIndex + 1].start : length();
}

// Makes a run start at index (0...length()); returns the index of that run, or the run count
// when index is the end of the text.
std::size_t AttributedString::splitAt(qsizetype index) {
    if (index >= length())
        return m_runs.size();
    const std::size_t i = runIndexAt(index);
    if (m_runs[i].start == index)
        return i;
    m_runs.insert(m_runs.begin() + qsizetype(i) + 1, Run{index, m_runs[i].attributes});
    return i + 1;
}

// Merges neighbours with equal attributes among the runs first...last.
void AttributedString::coalesce(std::size_t first, std::size_t last) {
    if (m_runs.empty())
        return;
    last = std::min(last, m_runs.size() - 1);
    if (first >= last)
        return;
    std::size_t kept = first;
    for (std::size_t k = first + 1; k <= last; ++k) {
        if (sameAttributes(m_runs[kept].attributes, m_runs[k].attributes))
            continue;
        ++kept;
        if (kept != k)
            m_runs[kept] = std::move(m_runs[k]);
    }
    m_runs.erase(m_runs.begin() + qsizetype(kept) + 1, m_runs.begin() + qsizetype(last) + 1);
}

void AttributedString::editAttributes(TextRange range, const std::function<void(Attributes &)> &edit) {
    const TextRange r = clamped(range);
    if (r.isEmpty())
        return;
    const std::size_t first = splitAt(r.location);
    const std::size_t end = splitAt(r.upperBound());
    for (std::size_t k = first; k < end; ++k)
        edit(m_runs[k].attributes);
    coalesce(first == 0 ? 0 : first - 1, end);
}

// Replaces the clamped range by text whose runs (starting at 0, covering text) are given.
void AttributedString::replaceRuns(TextRange range, QString text, std::vector<Run> runs) {
    const qsizetype delta = text.length() - range.length;

    // Typing and deleting inside one run only move the later runs.
    if (!m_runs.empty()) {
        const qsizetype probe = range.isEmpty() && range.location > 0 ? range.location - 1
                                                                       : std::min(range.location, length() - 1);
        const std::size_t i = runIndexAt(probe);
        const bool inside = range.location >= m_runs[i].start && range.upperBound() <= runEnd(i);
        const bool sameAttributesAsRun =
            runs.empty() || (runs.size() == 1 && sameAttributes(runs.front().attributes, m_runs[i].attributes));
        const bool runSurvives =
            !runs.empty() || range.location > m_runs[i].start || range.upperBound() < runEnd(i);
        if (inside && sameAttributesAsRun && runSurvives) {
            for (std::size_t k = i + 1; k < m_runs.size(); ++k)
                m_runs[k].start += delta;
            m_text.replace(range.location, range.length, text);
            return;
        }
    }

    const std::size_t first = splitAt(range.location);
    const std::size_t last = splitAt(range.upperBound());
    for (std::size_t k = last; k < m_runs.size(); ++k)
        m_runs[k].start += delta;
    for (Run &run : runs)
        run.start += range.location;

    const std::size_t count = runs.size();
    spliceRuns(first, last, std::move(runs));
    m_text.replace(range.location, range.length, text);
    coalesce(first == 0 ? 0 : first - 1, first + count);
}

// The runs first...last (exclusive) become `runs`, moved in place as far as they go.
void AttributedString::spliceRuns(std::size_t first, std::size_t last, std::vector<Run> runs) {
    const std::size_t replaced = last - first;
    const std::size_t count = runs.size();
    const auto at = m_runs.begin() + qsizetype(first);
    if (count <= replaced) {
        std::move(runs.begin(), runs.end(), at);
        m_runs.erase(at + qsizetype(count), at + qsizetype(replaced));
    } else {
        std::move(runs.begin(), runs.begin() + qsizetype(replaced), at);
        m_runs.insert(at + qsizetype(replaced), std::make_move_iterator(runs.begin() + qsizetype(replaced)),
                      std::make_move_iterator(runs.end()));
    }
}

QVariant AttributedString::attribute(const QString &key, qsizetype index, TextRange *effectiveRange,
                                     std::optional<TextRange> limit) const {
    if (index < 0 || index >= length()) {
        if (effectiveRange)
            *effectiveRange = TextRange(std::clamp<qsizetype>(index, 0, length()), 0);
        return {};
    }
    const std::size_t i = runIndexAt(index);
    const QVariant value = m_runs[i].attributes.value(key);
    if (!effectiveRange)
        return value;

    const TextRange bounds = limit ? clamped(*limit) : TextRange(0, length());
    if (!bounds.contains(index)) {
        *effectiveRange = TextRange(index, 0);
        return value;
    }
    std::size_t first = i;
    while (first > 0 && m_runs[first].start > bounds.location &&
           sameValue(m_runs[first - 1].attributes.value(key), value))
        --first;
    std::size_t end = i + 1;
    while (end < m_runs.size() && m_runs[end].start < bounds.upperBound() &&
           sameValue(m_runs[end].attributes.value(key), value))
        ++end;
    const TextRange longest(m_runs[first].start, runEnd(end - 1) - m_runs[first].start);
    *effectiveRange = *longest.intersection(bounds);
    return value;
}

Attributes AttributedString::attributes(qsizetype index, TextRange *effectiveRange) const {
    if (index < 0 || index >= length()) {
        if (effectiveRange)
            *effectiveRange = TextRange(std::clamp<qsizetype>(index, 0, length()), 0);
        return {};
    }
    const std::size_t i = runIndexAt(index);
    if (effectiveRange)
        *effectiveRange = TextRange(m_runs[i].start, runEnd(i) - m_runs[i].start);
    return m_runs[i].attributes;
}

void AttributedString::addAttribute(const QString &key, const QVariant &value, TextRange range) {
    if (!value.isValid()) {
        removeAttribute(key, range);
        return;
    }
    editAttributes(range, [&](Attributes &attributes) { attributes.insert(key, value); });
}

void AttributedString::addAttributes(const Attributes &attributes, TextRange range) {
    editAttributes(range, [&](Attributes &current) {
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            if (it.value().isValid())
                current.insert(it.key(), it.value());
            else
                current.remove(it.key());
        }
    });
}

void AttributedString::setAttributes(const Attributes &attributes, TextRange range) {
    const Attributes stored = withoutAbsent(attributes);
    editAttributes(range, [&](Attributes &current) { current = stored; });
}

void AttributedString::removeAttribute(const QString &key, TextRange range) {
    editAttributes(range, [&](Attributes &attributes) { attributes.remove(key); });
}

void AttributedString::restyle(TextRange range, const QStringList &removed, const std::vector<Restyling> &spans) {
    const TextRange r = clamped(range);
    if (r.isEmpty())
        return;
    const std::size_t first = splitAt(r.location);
    const std::size_t end = splitAt(r.upperBound());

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
            if (m.filled && m.added == added && m.from.isSharedWith(from))
                return m.result;
        }
        Attributes result = from;
        for (const QString &key : removed) {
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

    std::vector<Run> fresh;
    fresh.reserve(end - first + spans.size());
    std::size_t run = first;
    std::size_t span = 0;
    qsizetype spanEnd = r.location + (spans.empty() ? r.length : spans.front().length);
    for (qsizetype at = r.location; at < r.upperBound();) {
        while (spanEnd <= at && span < spans.size()) {
            ++span;
            spanEnd += span < spans.size() ? spans[span].length : r.upperBound() - spanEnd;
        }
        const Attributes *added = span < spans.size() ? spans[span].added : nullptr;
        const qsizetype runStop = runEnd(run);
        const qsizetype stop = std::min({runStop, spanEnd, r.upperBound()});
        Attributes attributes = edited(m_runs[run].attributes, added);
        if (fresh.empty() || !sameAttributes(fresh.back().attributes, attributes))
            fresh.push_back(Run{at, std::move(attributes)});
        at = stop;
        if (at >= runStop)
            ++run;
    }

    const std::size_t count = fresh.size();
    spliceRuns(first, end, std::move(fresh));
    coalesce(first == 0 ? 0 : first - 1, first + count);
}

void AttributedString::enumerateAttribute(const QString &key, TextRange range, const AttributeVisitor &visitor,
                                          bool reverse) const {
    const TextRange r = clamped(range);
    qsizetype start = r.location;
    qsizetype end = r.upperBound();
    bool stop = false;
    while (!stop && start < std::min(end, length())) {
        const TextRange bounds(start, std::min(end, length()) - start);
        TextRange run;
        const QVariant value = attribute(key, reverse ? bounds.upperBound() - 1 : start, &run, bounds);
        const qsizetype before = length();
        visitor(value, run, stop);
        // An edit inside the run shifts only what follows it.
        const qsizetype delta = length() - before;
        if (reverse) {
            end = run.location;
        } else {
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
        Attributes inherited;
        if (!isEmpty())
            inherited = m_runs[runIndexAt(r.isEmpty() ? std::max<qsizetype>(r.location - 1, 0) : r.location)].attributes;
        runs.push_back(Run{0, inherited});
    }
    replaceRuns(r, text, std::move(runs));
}

void AttributedString::replaceCharacters(TextRange range, const AttributedString &text) {
    const TextRange r = clamped(range);
    if (r.isEmpty() && text.isEmpty())
        return;
    // Copies first: text may be this very string.
    replaceRuns(r, text.m_text, text.m_runs);
}

void AttributedString::insert(const AttributedString &text, qsizetype index) {
    replaceCharacters(TextRange(index, 0), text);
}

void AttributedString::append(const AttributedString &text) {
    replaceCharacters(TextRange(length(), 0), text);
}

void AttributedString::deleteCharacters(TextRange range) {
    replaceCharacters(range, QString());
}

AttributedString AttributedString::attributedSubstring(TextRange range) const {
    const TextRange r = clamped(range);
    AttributedString result;
    result.m_text = m_text.mid(r.location, r.length);
    if (r.isEmpty())
        return result;
    for (std::size_t i = runIndexAt(r.location); i < m_runs.size() && m_runs[i].start < r.upperBound(); ++i)
        result.m_runs.push_back(Run{std::max(m_runs[i].start, r.location) - r.location, m_runs[i].attributes});
    return result;
}

TextRange AttributedString::paragraphRange(TextRange range) const {
    return ::paragraphRange(m_text, range);
}

TextRange AttributedString::lineRange(TextRange range) const {
    return ::lineRange(m_text, range);
}

bool operator==(const AttributedString &a, const AttributedString &b) {
    if (a.m_text != b.m_text || a.m_runs.size() != b.m_runs.size())
        return false;
    for (std::size_t i = 0; i < a.m_runs.size(); ++i) {
        if (a.m_runs[i].start != b.m_runs[i].start || !sameAttributes(a.m_runs[i].attributes, b.m_runs[i].attributes))
            return false;
    }
    return true;
}
