#include "core/highlighter/KeywordMatcher.h"

#include "core/highlighter/AsciiFoldedText.h"
#include "core/highlighter/LanguageDefinition.h"
#include "core/highlighter/QuietRegex.h"

#include <QMutex>
#include <QMutexLocker>

#include <mutex>
#include <vector>

namespace {
bool isAsciiWordCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool isAscii(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool isPlainWord(const QString &word) {
    if (word.isEmpty())
        return false;
    for (QChar c : word) {
        if (!isAsciiWordCharacter(c.unicode()))
            return false;
    }
    return true;
}

char16_t foldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// The run from i to j as a key of the plain words: the text itself, or lower-cased into
// `lowered` (as long as the longest word) when case does not matter.
QStringView runKey(const QString &text, qsizetype i, qsizetype j, std::vector<char16_t> &lowered) {
    if (lowered.empty())
        return QStringView(text).mid(i, j - i);
    for (qsizetype k = i; k < j; ++k)
        lowered[size_t(k - i)] = foldAscii(text.at(k).unicode());
    return QStringView(lowered.data(), j - i);
}

// The text at position spells the word (given lower-cased when case does not matter).
bool spells(const QString &text, qsizetype position, const QString &word, bool caseInsensitive) {
    if (text.size() - position < word.size())
        return false;
    const char16_t *at = reinterpret_cast<const char16_t *>(text.constData()) + position;
    const char16_t *wanted = reinterpret_cast<const char16_t *>(word.constData());
    for (qsizetype i = 0; i < word.size(); ++i) {
        if ((caseInsensitive ? foldAscii(at[i]) : at[i]) != wanted[i])
            return false;
    }
    return true;
}
}

class KeywordMatcher::Expression {
public:
    Expression(const QString &word, RegularExpression::Options options) : m_word(word), m_options(options) {}

    // Null when the engine rejects the pattern.
    const RegularExpression *get() const {
        std::call_once(m_once, [this] {
            m_compiled = compileQuietly(QStringLiteral("\\b") + RegularExpression::escapedPattern(m_word) +
                                            QStringLiteral("\\b"),
                                        m_options);
        });
        return m_compiled.get();
    }

private:
    const QString m_word;
    const RegularExpression::Options m_options;
    mutable std::once_flag m_once;
    mutable std::shared_ptr<const RegularExpression> m_compiled;
};

KeywordMatcher::KeywordMatcher(const Keywords &keywords, bool caseInsensitive)
    : m_keywords(keywords), m_caseInsensitive(caseInsensitive) {
    const RegularExpression::Options options = caseInsensitive
        ? RegularExpression::Options(RegularExpression::Option::caseInsensitive)
        : RegularExpression::Options();
    for (const KeywordClass &keywordClass : keywords) {
        for (const QString &word : keywordClass.words) {
            auto expression = std::make_shared<const Expression>(word, options);
            Word entry{keywordClass.name, expression, caseInsensitive ? word.toLower() : word, Lookup::regex};
            // An ASCII word's pattern, every special character escaped, always compiles.
            if (isPlainWord(word)) {
                entry.lookup = Lookup::run;
            } else if (!word.isEmpty() && isAscii(word)) {
                entry.lookup = Lookup::firstCharacter;
                m_byFirstCharacter[entry.text.at(0).unicode()].append(m_words.size());
            } else if (!expression->get()) {
                continue;
            }
            m_hasLookups = m_hasLookups || entry.lookup != Lookup::regex;
            m_words.append(std::move(entry));
        }
    }
    // Views of the stored words: made once the list no longer grows.
    for (qsizetype index = 0; index < m_words.size(); ++index) {
        const Word &word = m_words.at(index);
        if (word.lookup != Lookup::run)
            continue;
        m_plainWords[QStringView(word.text)].append(index);
        m_longestPlainWord = std::max(m_longestPlainWord, word.text.size());
    }
}
std::shared_ptr<const KeywordMatcher> KeywordMatcher::forTable(const LanguageDefinition &language) {
    static QMutex lock;
    // Keyed by the table's address and checked against its words, so a table made later at
    // the same address never gets another table's matcher.
    static QHash<const LanguageDefinition *, std::shared_ptr<const KeywordMatcher>> cache;
    static const Keywords none;
    const Keywords &keywords = language.keywords ? *language.keywords : none;
    QMutexLocker locker(&lock);
    const auto found = cache.constFind(&language);
    // The cached matcher holds its table's list: while it lives, no other list shares that data.
    if (found != cache.constEnd() &&
        ((*found)->keywords().isSharedWith(keywords) || (*found)->keywords() == keywords) &&
        (*found)->caseInsensitive() == language.caseInsensitive)
        return *found;
    auto matcher = std::make_shared<const KeywordMatcher>(keywords, language.caseInsensitive);
    cache.insert(&language, matcher);
    return matcher;
}

bool KeywordMatcher::hasBoundaries(const Word &word, const QString &text, TextRange range) const {
    const qsizetype before = range.location - 1;
    const qsizetype after = range.upperBound();
    // Between ASCII characters "\b" is a change between word characters and others; the
    // start or end of the text counts as another character.
    if ((before < 0 || text.at(before).unicode() < 0x80) && (after >= text.size() || text.at(after).unicode() < 0x80)) {
        const bool wordBefore = before >= 0 && isAsciiWordCharacter(text.at(before).unicode());
        const bool wordAfter = after < text.size() && isAsciiWordCharacter(text.at(after).unicode());
        return isAsciiWordCharacter(text.at(range.location).unicode()) != wordBefore &&
               isAsciiWordCharacter(text.at(after - 1).unicode()) != wordAfter;
    }
    // Other neighbours (letters, combining marks, format characters): the engine decides.
    const RegularExpression *expression = word.expression->get();
    if (!expression)
        return false;
    const auto match = expression->firstMatch(
        text, TextRange(range.location, text.size() - range.location),
        RegularExpression::MatchingOption::anchored | RegularExpression::MatchingOption::withTransparentBounds);
    return match && match->range() == range;
}

void KeywordMatcher::matchAt(const QString &text, qsizetype position, Hits &hits) const {
    const char16_t first = text.at(position).unicode();
    for (qsizetype index : m_byFirstCharacter[m_caseInsensitive ? foldAscii(first) : first]) {
        const Word &word = m_words.at(index);
        if (!spells(text, position, word.text, m_caseInsensitive))
            continue;
        if (hits.lastEnd.empty())
            hits.lastEnd.assign(size_t(m_words.size()), 0);
        // A word's own matches never overlap: its search goes on where its last match ended.
        qsizetype &lastEnd = hits.lastEnd[size_t(index)];
        if (lastEnd > position)
            continue;
        const TextRange range(position, word.text.size());
        if (hasBoundaries(word, text, range)) {
            hits.found.push_back({index, range});
            lastEnd = range.upperBound();
        }
    }
}

void KeywordMatcher::enumerate(const QString &text, const Visitor &visit) const {
    const TextRange whole(0, text.size());
    // Case-insensitive matching folds a few non-ASCII letters to ASCII ones ("ſ" to "s"): the
    // words are looked up in the text with those folded, and found back in the text itself.
    const std::optional<AsciiFoldedText> folding =
        m_hasLookups && m_caseInsensitive ? AsciiFoldedText::of(text) : std::nullopt;
    const AsciiFoldedText *folded = folding ? &*folding : nullptr;
    const QString &scanned = folded ? folded->text() : text;
    const auto inText = [&](TextRange range) {
        if (!folded)
            return range;
        const qsizetype start = folded->origin(range.location);
        return TextRange(start, folded->origin(range.upperBound()) - start);
    };
    Hits hits;
    // Lower-cased runs when case does not matter; in the lookup path they are ASCII.
    std::vector<char16_t> lowered(size_t(m_caseInsensitive ? m_longestPlainWord : 0));
    if (m_hasLookups) {
        const qsizetype length = scanned.size();
        qsizetype i = 0;
        while (i < length) {
            const char16_t c = scanned.at(i).unicode();
            if (c >= 0x80) {
                ++i;
                continue;
            }
            if (!isAsciiWordCharacter(c)) {
                // A word that begins with such a character needs a word character before it
                // (or one the engine has to judge).
                if (i > 0 && (scanned.at(i - 1).unicode() >= 0x80 || isAsciiWordCharacter(scanned.at(i - 1).unicode())))
                    matchAt(scanned, i, hits);
                ++i;
                continue;
            }
            // The start of a run of word characters: only here can a word beginning with one
            // stand, and the run itself may be a word.
            qsizetype j = i + 1;
            while (j < length && isAsciiWordCharacter(scanned.at(j).unicode()))
                ++j;
            // A run longer than every word is none of them.
            const auto plain = j - i > m_longestPlainWord ? m_plainWords.constEnd()
                                                           : m_plainWords.constFind(runKey(scanned, i, j, lowered));
            if (plain != m_plainWords.constEnd()) {
                const TextRange range(i, j - i);
                for (qsizetype index : *plain) {
                    if (hasBoundaries(m_words.at(index), scanned, range))
                        hits.found.push_back({index, range});
                }
            }
            matchAt(scanned, i, hits);
            i = j;
        }
        // Word by word, each word's matches still in text order.
        std::stable_sort(hits.found.begin(), hits.found.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    }

    auto next = hits.found.cbegin();
    for (qsizetype index = 0; index < m_words.size(); ++index) {
        const Word &word = m_words.at(index);
        if (word.lookup != Lookup::regex) {
            for (; next != hits.found.cend() && next->first == index; ++next)
                visit(word.scope, inText(next->second));
            continue;
        }
        word.expression->get()->enumerateMatches(text, whole, [&](const RegexMatch &match, bool &) {
            visit(word.scope, match.range());
        });
    }
}
