/*
 * Turns a pattern's parsed syntax into a bound on how far an attempt looks, giving none when
 * parsing fails, the reach is unbounded or a match may be empty.
 */
#include "core/highlighter/PatternReach.h"

#include "core/highlighter/PatternSyntax.h"

std::optional<PatternReach> PatternReach::of(const QString &pattern) {
    const std::optional<PatternSyntax> syntax = PatternSyntax::read(pattern);
    if (!syntax || !syntax->reachBounded || syntax->minLength < 1 ||
        syntax->terminators == PatternSyntax::unbounded || syntax->behind == PatternSyntax::unbounded)
        return std::nullopt;
    return PatternReach{syntax->terminators, syntax->behind, syntax->spaceRuns};
}
