/*
 * Compiles a mode's patterns once, at construction, and keeps facts about the begin pattern that
 * let a caller rule out a text without running the regex.
 */
#include "core/highlighter/Mode.h"

#include "core/highlighter/PatternSyntax.h"
#include "core/highlighter/QuietRegex.h"
#include "core/highlighter/UnitPairs.h"

#include <algorithm>

Mode::Mode(std::optional<QString> scope, std::optional<QString> begin, std::optional<QString> end,
           std::optional<Keywords> keywords, std::optional<QList<Mode>> contains)
    : scope(std::move(scope)), begin(std::move(begin)), end(std::move(end)), keywords(std::move(keywords)),
      contains(std::move(contains)) {
    const auto options = RegularExpression::Option::anchorsMatchLines;
    // The parameters of the same names were moved from above, so this-> is needed to read the
    // members.
    if (this->begin) {
        _beginRegex = compileQuietly(*this->begin, options);
        if (_beginRegex) {
            if (const auto syntax = PatternSyntax::read(*this->begin))
                _beginTexts = syntax->requiredTexts;
            _beginWordRule = AsciiWordRule::of(*this->begin);
        }
    }
    if (this->end)
        _endRegex = compileQuietly(*this->end, options);
}

bool Mode::beginMayMatchIn(const UnitPairs &text) const {
    // With no required texts known, a match cannot be ruled out.
    if (!_beginTexts)
        return true;
    // One possible text is enough; true means a match may exist, not that it does.
    return std::any_of(_beginTexts->cbegin(), _beginTexts->cend(),
                       [&](const QString &needed) { return text.mayHold(needed); });
}
