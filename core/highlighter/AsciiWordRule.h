#pragma once

#include "core/TextRange.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// A begin pattern of the form \b[first][rest]*\b, the tables' rule for whole identifiers, matched
// directly where the text is ASCII: the engine pays a setup and two boundary checks for each of
// the thousands of words in a block. Finds what the engine finds, searching the range as the
// whole text; where a non-ASCII character could change the answer it gives no answer.
class AsciiWordRule {
public:
    // None unless the pattern has exactly that form.
    static std::optional<AsciiWordRule> of(const QString &pattern);

    // The first match in the range; no answer (an outer none) when the engine must decide.
    std::optional<std::optional<TextRange>> firstMatch(QStringView text, TextRange range) const;

private:
    AsciiWordRule() = default;

    // Membership of each ASCII character, as the engine reads the two sets.
    std::array<bool, 128> m_first{};
    std::array<bool, 128> m_rest{};
};
