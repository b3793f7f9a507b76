#pragma once

#include <QString>

#include <optional>

// How far around its start a match attempt of a pattern can look, for patterns simple enough
// to tell: every element that can match a line terminator is repeated a bounded number of
// times, so an attempt at a position reads forward at most up to the (forward + 1)-th line
// terminator after it, and its look-behinds read back at most `backward` units (anchors and
// "\b" read one character more, never past a terminator). With `spaceRuns`, repetitions of
// white space without limit ("\s*") each take in one run of white space whole: counting each
// run that holds terminators as one, an attempt reads forward at most up to the
// (forward + spaceRuns + 1)-th. None for patterns that cannot be bounded this way (other
// unbounded repetitions of such elements, back-references, "\G", options that change the
// pattern's meaning) or that may match empty text.
struct PatternReach {
    int forward = 0;
    int backward = 0;
    int spaceRuns = 0;

    static std::optional<PatternReach> of(const QString &pattern);
};
