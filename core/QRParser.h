#pragma once

#include "core/InlineTagsRegex.h"
#include "core/QRParserRegex.h"
#include "core/TextRange.h"

#include <QString>

#include <optional>

class AttributedString;

// Patterns that read structure out of a note's text for more than the editor: inline tags,
// the front matter, inline image and file links, and code spans. Each is compiled once, on
// first use, safely against concurrent first use.
class QRParser {
public:
    QRParser() = delete;

    // Group 1 is the tag name without its "#"; the match is the "#" and the name.
    static const QString &tagsPattern();
    static const InlineTagsRegex &tagsInlineRegex();

    // Group 1 the block from the opening "---" through the closing "---"; only at the start of
    // the searched range.
    static const QString &yamlBlockPattern();
    static const QRParserRegex &yamlBlockRegex();

    // Group 1 the link, 2 the alt text, 3 the target, 4 the quoted title, 5 the quote, 6 the title.
    static const QString &imageInlinePattern();
    static const QRParserRegex &imageInlineRegex();

    // Group 1 the opening backtick run, group 2 the code.
    static const QString &codeSpanPattern();

    static QString repeatString(const QString &text, int count);
    static const QString &getNestedParensPattern();

    // The code span within the paragraph around range that overlaps range (the last such
    // span), or nothing; no search when the paragraph holds no backtick.
    static std::optional<TextRange> getSpanCodeBlockRange(const AttributedString &content, TextRange range);
};
