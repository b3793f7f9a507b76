#pragma once

#include "core/AttributedString.h"
#include "core/MarklightRegex.h"
#include "core/RegularExpression.h"
#include "core/TextRange.h"

#include <QList>
#include <QString>

#include <optional>

// The Markdown text processor: the patterns that find Markdown constructs in a note's text and
// the conversions built on them. Used through its static members only. Every pattern is
// compiled once, on first use, safely against concurrent first use.
class NotesTextProcessor {
public:
    NotesTextProcessor() = delete;

    static constexpr int _tabWidth = 4;

    // Pattern texts.
    static const QString &headerSetextPattern();
    static const QString &setextUnderlinePattern();
    static const QString &headerAtxPattern();
    static const QString &headersAtxOpeningPattern();
    static const QString &headersAtxClosingPattern();
    static const QString &referenceLinkPattern();
    static const QString &opneningSquarePattern();
    static const QString &closingSquarePattern();
    static const QString &coupleSquarePattern();
    static const QString &coupleRoundPattern();
    static const QString &anchorInlinePattern();
    static const QString &anchorInlineGFMPattern();
    static const QString &codeSpanPattern();
    static const QString &blockQuotePattern();
    static const QString &blockQuoteOpeningPattern();
    static const QString &autolinkEmailPattern();

    // Expressions.
    static const MarklightRegex &headersSetextRegex();
    static const MarklightRegex &headersSetextUnderlineRegex();
    static const MarklightRegex &headersAtxRegex();
    static const MarklightRegex &headersAtxOpeningRegex();
    static const MarklightRegex &headersAtxClosingRegex();
    static const MarklightRegex &referenceLinkRegex();
    static const MarklightRegex &listRegex();
    static const MarklightRegex &listOpeningRegex();
    static const MarklightRegex &openingSquareRegex();
    static const MarklightRegex &closingSquareRegex();
    static const MarklightRegex &coupleSquareRegex();
    static const MarklightRegex &coupleRoundRegex();
    static const MarklightRegex &anchorInlineRegex();
    static const MarklightRegex &anchorInlineGFMRegex();
    static const MarklightRegex &allTodoInlineRegex();
    static const MarklightRegex &codeSpanRegex();
    static const MarklightRegex &blockQuoteRegex();
    static const MarklightRegex &blockQuoteOpeningRegex();
    static const MarklightRegex &appUrlRegex();
    static const MarklightRegex &strictBoldRegex();
    static const MarklightRegex &boldRegex();
    static const MarklightRegex &strikeRegex();
    static const MarklightRegex &strictItalicRegex();
    static const MarklightRegex &italicRegex();
    static const MarklightRegex &autolinkRegex();
    static const MarklightRegex &autolinkPrefixRegex();
    static const MarklightRegex &autolinkEmailRegex();
    static const MarklightRegex &mailtoRegex();
    static const RegularExpression &ruleLineRegex();
    static const RegularExpression &accountLabelRegex();
    static const RegularExpression &accountLineStartRegex();
    static const RegularExpression &secretLabelRegex();

    static const QString &getNestedBracketsPattern();
    static const QString &getNestedParensPattern();

    // The code span inside the paragraph around range that overlaps range (the last such
    // span), or nothing; no search when the paragraph holds no backtick.
    static std::optional<TextRange> getSpanCodeBlockRange(const AttributedString &content, TextRange range);

    // A copy in which every wiki link outside code becomes "[name](quirnel://find?id=...)".
    static AttributedString convertAppLinks(const AttributedString &attributedString,
                                            const std::optional<QList<TextRange>> &codeBlockRanges);
    // A copy in which every inline tag outside code, except digits-only names, becomes
    // "[#name](quirnel://open/?tag=...)".
    static AttributedString convertAppTags(const AttributedString &attributedString,
                                           const std::optional<QList<TextRange>> &codeBlockRanges);
};
