#include "core/highlighter/KeywordMatcher.h"

#include "core/highlighter/LanguageDefinition.h"
#include "core/highlighter/QuietRegex.h"

#include <QMutex>
#include <QMutexLocker>

#include <vector>

namespace {
bool isAsciiWordCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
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

bool isAscii(const QString &text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}
}

KeywordMatcher::KeywordMatcher(const Keywords &keywords, bool caseInsensitive)
    : m_keywords(keywords), m_caseInsensitive(caseInsensitive) {
    const RegularExpression::Options options = caseInsensitive
        ? RegularExpression::Options(RegularExpression::Option::caseInsensitive)
        : RegularExpression::Options();
    for (const KeywordClass &keywordClass : keywords) {
        for (const QString &word : keywordClass.words) {
            const QString pattern = QStringLiteral("\\b") + RegularExpression::escapedPattern(word)
                + QStringLiteral("\\b");
            auto expression = compileQuietly(pattern, options);
            if (!expression)
                continue;
            const bool plain = isPlainWord(word);
            if (plain)
                m_plainWords[caseInsensitive ? word.toLower() : word].append(m_words.size());
            m_words.append(Word{keywordClass.name, std::move(expression), plain});
        }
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
    if (found != cache.constEnd() && (*found)->keywords() == keywords
        && (*found)->caseInsensitive() == language.caseInsensitive)
        return *found;
    auto matcher = std::make_shared<const KeywordMatcher>(keywords, language.caseInsensitive);
    cache.insert(&language, matcher);
    return matcher;
}

bool KeywordMatcher::hasBoundaries(const Word &word, const QString &text, TextRange range) const {
    const qsizetype before = range.location - 1;
    const qsizetype after = range.upperBound();
    // ASCII neighbours outside the run are never word characters, so both boundaries hold.
    if ((before < 0 || text.at(before).unicode() < 0x80) && (after >= text.size() || text.at(after).unicode() < 0x80))
        return true;
    // Other neighbours (letters, combining marks, format characters): the engine decides.
    const auto match = word.expression->firstMatch(
        text, TextRange(range.location, text.size() - range.location),
        RegularExpression::MatchingOption::anchored | RegularExpression::MatchingOption::withTransparentBounds);
    return match && match->range() == range;
}

void KeywordMatcher::enumerate(const QString &text, const Visitor &visit) const {
    const TextRange whole(0, text.size());
    // Case-insensitive matching folds some non-ASCII letters to ASCII ones ("ſ" to "s"), so a
    // text with any of them takes the regex path for every word.
    const bool byWords = !m_plainWords.isEmpty() && (!m_caseInsensitive || isAscii(text));
    std::vector<QList<TextRange>> plainMatches(byWords ? size_t(m_words.size()) : 0);
    if (byWords) {
        const qsizetype length = text.size();
        qsizetype i = 0;
        while (i < length) {
            if (!isAsciiWordCharacter(text.at(i).unicode())) {
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < length && isAsciiWordCharacter(text.at(j).unicode()))
                ++j;
            const QString run = text.mid(i, j - i);
            const auto found = m_plainWords.constFind(m_caseInsensitive ? run.toLower() : run);
            if (found != m_plainWords.constEnd()) {
                const TextRange range(i, j - i);
                for (qsizetype index : *found) {
                    if (hasBoundaries(m_words.at(index), text, range))
                        plainMatches[size_t(index)].append(range);
                }
            }
            i = j;
        }
    }

    for (qsizetype index = 0; index < m_words.size(); ++index) {
        const Word &word = m_words.at(index);
        if (byWords && word.plain) {
            for (const TextRange &range : plainMatches[size_t(index)])
                visit(word.scope, range);
            continue;
        }
        word.expression->enumerateMatches(text, whole, [&](const RegexMatch &match, bool &) {
            visit(word.scope, match.range());
        });
    }
}
