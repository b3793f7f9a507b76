#pragma once

#include "core/AttributedString.h"
#include "core/TextRange.h"
#include "core/highlighter/AttributedStringRenderer.h"
#include "core/highlighter/HighlightStyle.h"
#include "core/highlighter/LanguageDefinition.h"
#include "core/highlighter/Match.h"
#include "core/highlighter/Mode.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ConstructIndex;

// Colours fenced code blocks by the language named after the opening fence. The registry of
// language tables is shared by every instance and filled by the first one. Styling (the const
// calls) may run on several threads at once; changing the options, style or fence styling
// may not run beside it.
class CodeHighlighter {
public:
    struct Options {
        HighlightStyle style;

        Options(const HighlightStyle &style = HighlightStyle()) : style(style) {}
        // A shared value with the default style, made once.
        static const Options &defaultOptions();
    };

    // What the Markdown styling of the editor lends the highlighter for the fence lines:
    // its code font, its concealment of syntax runs and the "hideMarkdownSyntax" setting.
    struct FenceStyling {
        std::function<QFont()> codeFont;
        std::function<void(AttributedString &text, TextRange range)> concealSyntax;
        std::function<bool()> hideMarkdownSyntax;

        // Until the editor lends its own: the code font and "hideMarkdownSyntax" from the
        // settings, and no concealment.
        static FenceStyling standalone();
    };

    explicit CodeHighlighter(const Options &options = Options::defaultOptions());

    const Options &options() const { return m_options; }
    // Stores the options only; the renderer keeps the style it was made with.
    void setOptions(const Options &options) { m_options = options; }
    void setFenceStyling(FenceStyling styling) { m_fenceStyling = std::move(styling); }

    // The ids of all registered tables, in no particular order; never aliases.
    QStringList getLanguages() const;
    // Takes a new style for the options and the renderer.
    void updateStyle(const HighlightStyle &style);
    // Stores the table under the lower-cased id, then maps each lower-cased alias to that id;
    // a later registration takes over an alias or id registered before.
    void registerLanguage(const QString &id, std::shared_ptr<const LanguageDefinition> definition);
    // The table for a fence word, ignoring case: an id first, then an alias.
    std::shared_ptr<const LanguageDefinition> getLanguage(const QString &name) const;

    // The code coloured as the language, or in the base font and light grey when no table
    // has that name.
    AttributedString highlight(const QString &code, const QString &language) const;
    // Restyles one fenced block, from its opening backticks through its closing ones: the code
    // (or, after an edit, the edited paragraph widened to the constructs around it) and both
    // fence lines. Changes attributes only.
    void highlight(AttributedString &text, TextRange fullRange, std::optional<TextRange> editedRange) const;

    // The steps of block highlighting, public for the tables' own checks.

    // The word after three backticks at position, up to the first line feed or space and
    // trimmed; none when there are no backticks or no word.
    static std::optional<QString> getLanguage(const AttributedString &text, qsizetype startingAt);
    // All matches of a table's modes and keyword lists in the text: modes in table order, each
    // kept match of a comment, string or substitution protecting its text from what follows,
    // then the keywords class by class in stored order.
    QList<Match> processLanguage(const LanguageDefinition &language, const QString &text) const;
    // The matches of one mode within the search range, in order found.
    QList<Match> processMode(const Mode &mode, const QString &text, TextRange searchRange,
                             const QList<TextRange> &protectedRanges) const;
    // The edited range widened to the multi-line comments and strings that cover its start,
    // kept inside the code range; none when nothing widens it. Remembers the last few blocks
    // it was asked about, so that an edit costs the same wherever it lies in its block.
    std::optional<TextRange> expandRangeForMultilineConstructs(const AttributedString &text, TextRange editedRange,
                                                               TextRange codeRange,
                                                               const LanguageDefinition *language) const;
    // Styles the fence lines of a block as concealable Markdown syntax in the code font.
    void highlightCodeBlockDelimiters(AttributedString &text, TextRange range) const;

private:
    // processLanguage, appending to `result`.
    void collectMatches(const LanguageDefinition &language, const QString &text, QList<Match> &result) const;

    Options m_options;
    AttributedStringRenderer m_renderer;
    FenceStyling m_fenceStyling;
    // Where the blocks last edited open and close their multi-line constructs.
    std::shared_ptr<ConstructIndex> m_constructs;
};
