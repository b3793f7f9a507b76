#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the syntax of a pattern tells about its matches, for patterns written in the syntax the
// tables use (anything else reads as nothing). Compiled without options that change how the
// pattern reads: no free spacing, no literal mode; case-insensitive compiling spoils only
// `requiredTexts`.
struct PatternSyntax {
    // The most line terminators a match attempt takes in besides those of `spaceRuns`;
    // `unbounded` when a repetition without limit may take them.
    int terminators = 0;
    // The most runs of white space a match attempt takes in whole, however many lines each
    // spans: repetitions without limit of white space alone ("\\s*").
    int spaceRuns = 0;
    // The fewest and the most units a match holds.
    int minLength = 0;
    int maxLength = 0;
    // The most units a look-behind reads back before the attempt's start.
    int behind = 0;
    // Whether nothing repeats without limit that takes terminators (other than white space
    // alone) or looks behind.
    bool reachBounded = true;
    // Texts one of which every match holds, as written (case counts); none when the syntax does
    // not tell (optional parts only, sets, back-references, case-insensitive groups).
    std::optional<QStringList> requiredTexts;

    static constexpr int unbounded = 0x7fffffff;

    static std::optional<PatternSyntax> read(const QString &pattern);
};
