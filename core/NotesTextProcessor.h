#pragma once

#include "core/AttributedString.h"
#include "core/MarklightRegex.h"
#include "core/RegularExpression.h"
#include "core/TextRange.h"

#include "core/highlighter/FontTraits.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class CodeHighlighter;
class TextStorage;

// The Markdown text processor: the patterns that find Markdown constructs in a note's text, the
// conversions built on them and the styling of a note's text. Used through its static members
// only. Every pattern is compiled once, on first use, safely against concurrent first use.
//
// The styling runs on the main thread for the editor and on background threads for notes' styled
// copies; the shared code highlighter and the stored style values are safe to use from both.
// "Caret paragraph" below is the paragraph holding the selection of a focused editor: its
// concealable syntax is shown, all other is hidden. Without one everything is hidden (while
// "hideMarkdownSyntax" is on).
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

    // --- Style values ---

    // The note font and the colour of note text.
    static QFont font();
    static QColor fontColor();
    // Colour of Markdown syntax that stays visible (list markers, link brackets, underlines).
    static QColor syntaxColor();
    static void setSyntaxColor(const QColor &color);
    // Colour of the front matter's keys and fences.
    static QColor yamlOpenerColor();
    static void setYamlOpenerColor(const QColor &color);
    static QColor quoteColor();
    static QColor codeSpanBackground();
    // The background of the current code theme in the current appearance.
    static QColor codeBackground();
    // The code font of fence lines, made from the settings on first use and by resetCaches().
    static QFont codeFont();
    static void setCodeFont(const QFont &font);

    // --- The Markdown styling pass ---

    // Restyles whole paragraphs (no range: the whole text): removes what an earlier pass set
    // there, then styles every construct again. Front matter is always looked for at the start
    // of the text. The constructs that reach over lines (setext headers, reference definitions,
    // quotes, inline links, code spans) do not reach into or over a code block, and inline links,
    // code spans and reference definitions not over an empty line either, as Markdown renders
    // them; so what an edit changes stays near it. Never changes characters.
    static void highlightMarkdown(AttributedString &attributedString,
                                  std::optional<TextRange> paragraphRange = std::nullopt,
                                  const std::optional<QList<TextRange>> &codeBlockRanges = std::nullopt,
                                  std::optional<TextRange> caretParagraph = std::nullopt);
    // The paragraphs an edit's restyle covers so that the text ends up styled as a fresh load
    // styles it: those of the edited range (in the text after the edit), the one it ends before
    // (a typed line end splits it off), and those of the other stretches given (code that
    // changed), widened over what may reach across them: a paragraph of Markdown whole when it
    // holds the marks of quotes, setext headers, links, references or code spans, or when the
    // edit replaced such marks; the empty lines after a quote; the line after an account label;
    // the front matter whole. Code blocks end a paragraph; an edit inside one widens nothing.
    static TextRange restyleRange(const AttributedString &attributedString, TextRange editedRange, QStringView replaced,
                                  const QList<TextRange> &codeBlockRanges, const QList<TextRange> &alsoRestyled = {});
    // Adds the traits to every font run of the range.
    static void addFontTraits(FontTraits traits, TextRange range, AttributedString &attributedString);
    static void resetFont(AttributedString &attributedString, TextRange paragraphRange);
    // The first character of the range carries a link.
    static bool isLink(const AttributedString &attributedString, TextRange range);
    // The stretch of each line of the range (cut to it) from just before its first marker to
    // just after its last one: where the emphasis patterns can match.
    static QList<TextRange> stretchesOfLinesHolding(const QString &text, TextRange range, QStringView marker,
                                                    QStringView otherMarker);
    // The stretches of the range (cut to it) without white space that hold the character, in
    // text order: where a pattern that needs it and matches no white space can match.
    static QList<TextRange> wordsHolding(const QString &text, TextRange range, QChar needle);

    // Marks every font run of the range as concealable syntax, shown only when it overlaps the
    // caret paragraph (or while "hideMarkdownSyntax" is off).
    static void concealSyntax(AttributedString &attributedString, TextRange range,
                              std::optional<TextRange> caretParagraph = std::nullopt);

    // Shows the syntax of the caret's paragraph and the fences of the code blocks at the caret
    // while the editor has the focus, hides all other (while "hideMarkdownSyntax" is on); true
    // when anything changed. Writes only runs whose state changes, and unless the focus or the
    // setting changed, looks only at the runs of the old and new caret paragraph and blocks and
    // at what was restyled since the last refresh. The code blocks are in text order, as the
    // detector finds them.
    static bool refreshConcealedSyntax(TextStorage &textStorage, TextRange selection,
                                       const QList<TextRange> &codeBlockRanges, bool isFocused);
    // For a text just loaded without styling, which holds no syntax to decide on: as if it was
    // refreshed, so the next refresh looks at what is styled since, not at the whole text.
    static void concealmentOfUnstyledText(TextStorage &textStorage, bool isFocused);
    // The code blocks the selection touches, in their order: those it meets, or for a caret
    // the one it stands in or at either end of.
    static QList<TextRange> touchedCodeBlocks(const QList<TextRange> &codeBlockRanges, TextRange selection);

    // Account lines (label, colon, value) and rule lines of whole paragraphs, outside code blocks.
    static void highlightAccountLines(AttributedString &attributedString, TextRange paragraphRange,
                                      const std::optional<QList<TextRange>> &codeBlockRanges);
    // Room after an account value for its copy button.
    static double accountButtonSpace(double pointSize);

    // --- Whole text and code blocks ---

    // Styles all of the text: Markdown, then every fenced block in the code theme.
    static void highlight(AttributedString &attributedString, std::optional<TextRange> caretParagraph = std::nullopt);
    // Compiles what styling compiles on first use (the code languages' and Markdown's patterns),
    // so that the first note shown does not wait for it. Any thread.
    static void prepareStyling();
    // The same on a thread of its own, returning at once: neither the start-up's loading threads
    // nor the pool Qt paints large areas with wait behind it.
    static void prepareStylingAside();
    // The highlighter of fenced blocks, made for the current theme and appearance on first use
    // and kept until resetCaches(). Each caller holds its own reference, so a reset never
    // destroys one in use.
    static std::shared_ptr<CodeHighlighter> getHighlighter();
    // Restyles one fenced block with the shared highlighter (no edited range: all of it). Calls
    // are serialised: one highlighter must not style two texts at once.
    static void highlightCodeBlock(AttributedString &attributedString, TextRange fullRange,
                                   std::optional<TextRange> editedRange = std::nullopt,
                                   std::optional<TextRange> caretParagraph = std::nullopt);
    // Drops the highlighter and makes the code font again from the settings.
    static void resetCaches();
    // The part of a code block drawn on the code background: collapsed fence lines are left out.
    static TextRange codeBlockBackgroundRange(const AttributedString &attributedString, TextRange range);

    // A copy in which every wiki link outside code becomes "[name](quirnel://find?id=...)".
    static AttributedString convertAppLinks(const AttributedString &attributedString,
                                            const std::optional<QList<TextRange>> &codeBlockRanges);
    // A copy in which every inline tag outside code, except digits-only names, becomes
    // "[#name](quirnel://open/?tag=...)".
    static AttributedString convertAppTags(const AttributedString &attributedString,
                                           const std::optional<QList<TextRange>> &codeBlockRanges);

private:
    // The code font of a styling pass: made afresh from the settings each time.
    static QFont codeFontOfSettings();
};
