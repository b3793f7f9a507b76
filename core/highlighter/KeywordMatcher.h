#pragma once

#include "core/RegularExpression.h"
#include "core/TextRange.h"
#include "core/highlighter/KeywordClass.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct LanguageDefinition;

// Finds a table's keywords in a text: every match of "\b" + word + "\b" for every word, class
// by class and word by word in stored order, each word's matches from left to right.
// Words made only of ASCII letters, digits and underscores (nearly all of them) are found
// in one pass over the text's words instead of one regex search each; the result is the
// same, the regex still deciding wherever a neighbouring character is not ASCII.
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
    struct Word {
        QString scope;
        std::shared_ptr<const RegularExpression> expression;
        bool plain = false;
    };

    bool hasBoundaries(const Word &word, const QString &text, TextRange range) const;

    Keywords m_keywords;
    bool m_caseInsensitive = false;
    QList<Word> m_words; // stored order; words whose pattern does not compile are left out
    QHash<QString, QList<qsizetype>> m_plainWords; // word (lower-cased when case does not matter) -> m_words indexes
};
