#pragma once

#include "core/highlighter/AsciiWordRule.h"
#include "core/highlighter/KeywordClass.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class RegularExpression;
class UnitPairs;

// One matching rule of a language table: a begin pattern and, for constructs that run on,
// an end pattern. Both are compiled once, when the mode is made, with "^" and "$" matching
// at line boundaries; a pattern that does not compile leaves its expression absent and the
// rule quietly finds less (see CodeHighlighter).
class Mode {
public:
    Mode(std::optional<QString> scope = std::nullopt, std::optional<QString> begin = std::nullopt,
         std::optional<QString> end = std::nullopt, std::optional<Keywords> keywords = std::nullopt,
         std::optional<QList<Mode>> contains = std::nullopt);

    std::optional<QString> scope;
    std::optional<QString> begin;
    std::optional<QString> end;
    // Carried with the rule; the engine does not nest modes and never reads these two.
    std::optional<Keywords> keywords;
    std::optional<QList<Mode>> contains;

    // The compiled patterns; null when absent or not compilable. Copies of a mode share them.
    const RegularExpression *beginRegex() const { return _beginRegex.get(); }
    const RegularExpression *endRegex() const { return _endRegex.get(); }
    // False when the begin pattern surely finds nothing in the text: every match needs a piece
    // of text the text lacks. Far cheaper than a pass of the engine over a block.
    bool beginMayMatchIn(const UnitPairs &text) const;
    // Texts one of which every begin match holds; none when the pattern does not tell.
    const std::optional<QStringList> &beginTexts() const { return _beginTexts; }
    // The begin pattern's direct matcher, for the forms it knows; null for all other patterns.
    const AsciiWordRule *beginWordRule() const { return _beginWordRule ? &*_beginWordRule : nullptr; }

private:
    std::shared_ptr<const RegularExpression> _beginRegex;
    std::shared_ptr<const RegularExpression> _endRegex;
    std::optional<QStringList> _beginTexts;
    std::optional<AsciiWordRule> _beginWordRule;
};
