#pragma once

#include "core/RegularExpression.h"
#include "core/TextRange.h"
#include "core/highlighter/KeywordClass.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct LanguageDefinition;

// Finds a table's keywords in a text: every match of "\b" + word + "\b" for every word, class
// by class and word by word in stored order, each word's matches from left to right.
// ASCII words are found in one pass over the text instead of one regex search each: words made
// only of letters, digits and underscores by the text's runs of such characters, the others
// (such as "font-size", "->" or "@media") by their first character, then a table of the words
// it begins. The result is the same, the regex still deciding wherever a neighbouring
// character is not ASCII; where case does not matter, the letters that fold to ASCII ones
// are looked up as those (see AsciiFoldedText).
class KeywordMatcher {
public:
    KeywordMatcher(const Keywords &keywords, bool caseInsensitive);

    // The matcher of a table, made once per table and kept.
    static std::shared_ptr<const KeywordMatcher> forTable(const LanguageDefinition &language);

    using Visitor = std::function<void(const QString &scope, TextRange range)>;
    void enumerate(const QString &text, const Visitor &visit) const;

    const Keywords &keywords() const { return m_keywords; }
    bool caseInsensitive() const { return m_caseInsensitive; }

private:
    // How a word is found: among the text's runs of word characters, at its first character,
    // or by its own regex search (words with other than ASCII characters).
    enum class Lookup { run, firstCharacter, regex };
    // A word's "\b" + word + "\b" search, compiled on first use from any thread.
    class Expression;
    struct Word {
        QString scope;
        // Compiled at once for a word found by its own search; for the others only when a
        // neighbour is not ASCII, which few texts have: a table holds hundreds of words.
        std::shared_ptr<const Expression> expression;
        QString text; // lower-cased when case does not matter
        Lookup lookup = Lookup::regex;
    };

    // Matches found by lookup, with the word's index, in text order.
    struct Hits {
        std::vector<std::pair<qsizetype, TextRange>> found;
        // Per word found by its first character, where its last match ended; made on first use.
        std::vector<qsizetype> lastEnd;
    };

    bool hasBoundaries(const Word &word, const QString &text, TextRange range) const;
    // Records each word of the first-character table that stands at position.
    void matchAt(const QString &text, qsizetype position, Hits &hits) const;

    Keywords m_keywords;
    bool m_caseInsensitive = false;
    QList<Word> m_words; // stored order; words whose pattern does not compile are left out
    // Word (lower-cased when case does not matter; a view of its Word's text) -> m_words indexes.
    QHash<QStringView, QList<qsizetype>> m_plainWords;
    qsizetype m_longestPlainWord = 0;
    bool m_hasLookups = false;
    // ASCII character (lower-cased when case does not matter) -> m_words indexes of the words
    // found by their first character that begin with it.
    std::array<QList<qsizetype>, 128> m_byFirstCharacter;
};
