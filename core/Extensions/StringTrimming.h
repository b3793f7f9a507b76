#pragma once

#include <QString>

#include <optional>

// White space and newlines removed from both ends.
QString trim(const QString &text);

// White space (not newlines) removed from both ends.
QString trimSpaces(const QString &text);

// Runs of white space and newlines become one space; none left at the ends.
QString condenseWhitespace(const QString &text);

// Words of letters, marks and digits separated by single spaces; everything else is a separator.
QString withoutSpecialCharacters(const QString &text);

// The leading run of spaces and tabs.
QString getSpacePrefix(const QString &text);

// The leading run of characters equal to `character`, as that many copies of it; nullopt when
// the run is empty or `character` is not exactly one character.
std::optional<QString> getPrefixMatchSequentially(const QString &text, const QString &character);

// Without a final line feed; a final carriage return and line feed pair stays.
QString removeLastNewLine(const QString &text);

// Heading marks become a single space; code fences, task marks, wiki-link brackets, "{{TOC}}"
// and attachment placeholders are removed. For titles and previews.
QString trimMDSyntax(const QString &text);

// ":" and "/" removed, a leading heading mark removed, then cut to `length` characters.
QString trunc(const QString &text, qsizetype length);

// The first character upper-cased (possibly into several), the rest unchanged.
QString capitalizingFirstLetter(const QString &text);

// Decomposed accents composed again (the inverse of stripping combining marks); the text
// unchanged when the transform is unavailable.
QString recode4byteString(const QString &text);

// Every "+" replaced by "%20".
QString escapePlus(const QString &text);

// The span from the first `from` to the end of the first `to` replaced by `by`; unchanged when
// either is missing or the `to` occurrence ends before the `from` occurrence begins.
QString replaced(const QString &text, const QString &from, const QString &to, const QString &by);
