#pragma once

#include "core/TextRange.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

// A begin pattern of the tables' identifier forms, matched directly where the text is ASCII:
//   \b[first][rest]*\b          a whole identifier;
//   (\b)?[first][rest]*(\s*)?text  an identifier before spaces and a text that can neither go
//                               on the identifier nor be a space (an arrow, a parenthesis);
//   (\b)?[first][rest]*(\b)?(\s*)?(?=(\s*)?(?:text|text...))  an identifier followed by such
//                               a text, looked ahead at;
//   [first]                     one punctuation character of a set.
// [set]+ stands for [set][set]*, and the identifier may be grouped, "(" or "(?:", alone.
// The engine pays a setup and boundary checks for each of the thousands of words in a block,
// and tries the second form again at every letter of a word. Finds what the engine finds,
// searching the range as the whole text; where a non-ASCII character could change the answer
// it gives no answer.
class AsciiWordRule {
public:
    // None unless the pattern has exactly that form.
    static std::optional<AsciiWordRule> of(const QString &pattern);

    // The first match in the range; no answer (an outer none) when the engine must decide.
    std::optional<std::optional<TextRange>> firstMatch(QStringView text, TextRange range) const;

private:
    AsciiWordRule() = default;

    // Membership of each ASCII character, as the engine reads the sets.
    std::array<bool, 128> m_first{};
    std::array<bool, 128> m_rest{};
    std::array<bool, 128> m_space{};
    bool m_leadingBoundary = true;
    // The texts after the identifier and its spaces; none for the whole-identifier form.
    QStringList m_after;
    // Whether the match takes the spaces and the text, or only looks ahead at them.
    bool m_takesAfter = false;
    // The identifier ends on a boundary before the look-ahead.
    bool m_boundaryBefore = false;
    // Spaces between the identifier and the text, taken by the match or only looked at.
    bool m_spacesTaken = false;
    bool m_spacesLooked = false;
    // The one-character form.
    bool m_single = false;
};
