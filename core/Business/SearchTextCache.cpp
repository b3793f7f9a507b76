/*
 * Remembers folded note names and texts by note address, and checks the string buffers before
 * trusting an entry. One mutex guards the map and the sweep limit; folded() takes it twice, for
 * the lookup and for the insertion.
 */
#include "core/Business/SearchTextCache.h"

#include "core/Extensions/SearchFolding.h"

#include <algorithm>

namespace {
bool sameBuffer(const QString &a, const QString &b) {
    return a.size() == b.size() && a.constData() == b.constData();
}
}

SearchTextCache &SearchTextCache::shared() {
    static SearchTextCache cache;
    return cache;
}

SearchTextCache::Folded SearchTextCache::folded(const Note &note, const QString &name, const QString &text) {
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_entries.find(&note);
        if (found != m_entries.end() && sameBuffer(found->second.name, name) && sameBuffer(found->second.text, text))
            return found->second.folded;
    }
    // Folding runs outside the lock, so searches on several threads do not wait for each other.
    Entry entry{name, text, {foldForSearch(name), foldForSearch(text)}};
    Folded result = entry.folded;
    const std::lock_guard lock(m_lock);
    // Two threads may have folded the same note meanwhile; the later one replaces the entry.
    // `result` was copied before, as `entry` is moved from here.
    m_entries.insert_or_assign(&note, std::move(entry));
    if (m_entries.size() >= m_sweepAt)
        sweep();
    return result;
}

// The caller must hold `m_lock`.
void SearchTextCache::sweep() {
    std::erase_if(m_entries, [](const auto &item) {
        const Entry &entry = item.second;
        return (!entry.name.isEmpty() && entry.name.isDetached()) || (!entry.text.isEmpty() && entry.text.isDetached());
    });
    // The limit follows what survived, so sweeps stay rare: 3000 entries left give 6000, while
    // 1000 give the minimum of 4096.
    m_sweepAt = std::max<std::size_t>(4096, m_entries.size() * 2);
}
