/*
 * Computes inline Markdown edits on a private copy of the text, leaving it unchanged: a command
 * answers with the range to replace, the new text, and a selection counted in the text after the
 * replacement. Bold, italic and strike share toggleMarkers, header rewrites whole paragraphs, and
 * links and code wrap the selection through replaceSelection. The paragraph helpers here also
 * carry the list and task commands, which work on whole lines.
 */
#include "core/TextFormatter.h"

#include "core/NotesTextProcessor.h"

TextFormatter::TextFormatter(QString text, TextRange selection, Options options)
    : m_text(std::move(text)), m_range(selection), m_options(std::move(options)) {}

std::optional<TextRange> TextFormatter::paragraphRange() const {
    const qsizetype length = m_text.length();
    if (m_range.location < 0 || m_range.upperBound() > length)
        return std::nullopt;
    // A caret at 0 is handled apart, since lastIndexOf takes a start of -1 as the last character
    // and would find a break further on.
    const qsizetype start = m_range.location == 0 ? 0 : m_text.lastIndexOf(QLatin1Char('\n'), m_range.location - 1) + 1;
    // The last selected character decides, not the position after it: in "ab\ncd\n", selecting
    // "b\n" (location 1, length 2) gives last = 2, so the range is 0 to 3 and the second line
    // stays out.
    const qsizetype last = m_range.length > 0 ? m_range.upperBound() - 1 : m_range.location;
    const qsizetype lineBreak = m_text.indexOf(QLatin1Char('\n'), last);
    const qsizetype end = lineBreak < 0 ? length : lineBreak + 1;
    return TextRange(start, end - start);
}

// Drops one closing break before splitting, so "a\nb\n" gives two lines and not a third, empty
// one. An empty paragraph still gives one empty line, which lets callers use first() and last()
// unchecked.
QStringList TextFormatter::paragraphLines(TextRange paragraph) const {
    QString text = paragraphText(paragraph);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// The result must end in a line break, as the callers' line loops ensure: the caret goes one
// before its end, so it stays on the rewritten line.
TextEdit TextFormatter::rewrite(TextRange paragraph, const QString &result, qsizetype lineCount) const {
    if (m_range.length > 0 && lineCount > 1)
        return {paragraph, result, TextRange(paragraph.location, result.length())};
    return {paragraph, result, TextRange(paragraph.location + result.length() - 1, 0)};
}

TextEdit TextFormatter::replaceSelection(const QString &text, qsizetype caretOffset) const {
    return {m_range, text, TextRange(m_range.location + caretOffset, 0)};
}

// Tries three cases in order: a caret inside a formatted span unwraps that span, a selection
// holding markers loses them, and anything else is wrapped in the preferred marker.
std::optional<TextEdit> TextFormatter::toggleMarkers(const MarklightRegex &pattern, const QStringList &markers,
                                                     const QString &marker) const {
    if (m_range.upperBound() > m_text.length())
        return std::nullopt;
    const auto stripped = [&markers](QString text) {
        for (const QString &m : markers)
            text.remove(m);
        return text;
    };
    if (m_range.length == 0) {
        std::optional<TextEdit> edit;
        pattern.matches(m_text, TextRange(0, m_text.length()), [&](const RegexMatch &match) {
            const TextRange found = match.range();
            // Keeps the first span that holds the caret. The end is exclusive, so a caret right
            // behind "**a**" starts new markers and does not unwrap the span.
            if (edit || found.location > m_range.location || m_range.location >= found.upperBound())
                return;
            const QString result = stripped(m_text.mid(found.location, found.length));
            edit = TextEdit{found, result, TextRange(found.location, result.length())};
        });
        if (edit)
            return edit;
    }
    const QString selected = m_text.mid(m_range.location, m_range.length);
    if (m_range.length > 0 && stripped(selected) != selected) {
        const QString result = stripped(selected);
        return TextEdit{m_range, result, TextRange(m_range.location, result.length())};
    }
    const QString result = marker + selected + marker;
    if (m_range.length > 0)
        return TextEdit{m_range, result, TextRange(m_range.location, result.length())};
    // With no selection the result is a bare pair, and the caret lands between the halves: "**"
    // gives "****" with the caret at offset 2.
    return replaceSelection(result, marker.length());
}

// Both spellings are recognised when removing, whatever the options say; the configured marker
// matters just for adding.
std::optional<TextEdit> TextFormatter::bold() const {
    return toggleMarkers(NotesTextProcessor::boldRegex(), {QStringLiteral("**"), QStringLiteral("__")},
                         m_options.boldMarker);
}

std::optional<TextEdit> TextFormatter::italic() const {
    return toggleMarkers(NotesTextProcessor::italicRegex(), {QStringLiteral("*"), QStringLiteral("_")}, m_options.italicMarker);
}

std::optional<TextEdit> TextFormatter::strike() const {
    return toggleMarkers(NotesTextProcessor::strikeRegex(), {QStringLiteral("~~")}, QStringLiteral("~~"));
}

// Toggles one header level. The same prefix again takes the header off, while another level
// replaces it: "# Plan" with prefix "##" is reduced to "Plan" and becomes "## Plan".
std::optional<TextEdit> TextFormatter::header(const QString &prefix) const {
    const std::optional<TextRange> paragraph = paragraphRange();
    if (!paragraph)
        return std::nullopt;
    const QString marker = prefix + QLatin1Char(' ');
    QString text = paragraphText(*paragraph);
    if (text.startsWith(marker)) {
        text.remove(marker);
    } else {
        const bool lineBreak = text.endsWith(QLatin1Char('\n'));
        text.remove(QLatin1Char('#'));
        qsizetype start = 0;
        // The closing break is kept out of the trimming and put back afterwards, so the paragraph
        // does not run into the next one.
        qsizetype end = text.length() - (lineBreak ? 1 : 0);
        const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (start < end && blank(text.at(start)))
            ++start;
        while (end > start && blank(text.at(end - 1)))
            --end;
        text = marker + text.mid(start, end - start) + (lineBreak ? QStringLiteral("\n") : QString());
    }
    // Leaves the line break out of the count, so the caret or the selection's end stays on the
    // header line.
    const qsizetype shown = text.length() - (text.contains(QLatin1Char('\n')) ? 1 : 0);
    const TextRange selection = m_range.length == 0 ? TextRange(paragraph->location + shown, 0)
                                                    : TextRange(paragraph->location, shown);
    return TextEdit{*paragraph, text, selection};
}

std::optional<TextEdit> TextFormatter::link() const {
    if (m_range.upperBound() > m_text.length())
        return std::nullopt;
    const QString selected = m_text.mid(m_range.location, m_range.length);
    // Without a selection the caret waits between the square brackets for the title. With "abc"
    // selected the offset is 6, just inside the parentheses of "[abc]()", ready for the address.
    return replaceSelection(QLatin1Char('[') + selected + QStringLiteral("]()"), selected.isEmpty() ? 1 : selected.length() + 3);
}

std::optional<TextEdit> TextFormatter::wikiLink() const {
    if (m_range.upperBound() > m_text.length())
        return std::nullopt;
    const QString selected = m_text.mid(m_range.location, m_range.length);
    TextEdit edit = replaceSelection(QStringLiteral("[[") + selected + QStringLiteral("]]"), 2);
    // replaceSelection collapses the selection to a caret; the length is restored here so the
    // wrapped title stays selected, two characters further on.
    edit.selection.length = selected.length();
    return edit;
}

std::optional<TextEdit> TextFormatter::codeSpan() const {
    if (m_range.upperBound() > m_text.length())
        return std::nullopt;
    const QString text = QLatin1Char('`') + m_text.mid(m_range.location, m_range.length) + QLatin1Char('`');
    // An empty span keeps the caret between the backticks; a filled one puts it behind the closing
    // backtick.
    return replaceSelection(text, m_range.length == 0 ? 1 : text.length());
}

std::optional<TextEdit> TextFormatter::codeBlock() const {
    if (m_range.upperBound() > m_text.length())
        return std::nullopt;
    const QString fence = QStringLiteral("```");
    QString body = m_text.mid(m_range.location, m_range.length);
    // The closing fence has to start a line of its own, so a body without a final break gets one.
    // An empty body becomes one blank line between the fences.
    if (!body.endsWith(QLatin1Char('\n')))
        body += QLatin1Char('\n');
    // The caret waits right after the opening fence, where a language name goes.
    return replaceSelection(fence + QLatin1Char('\n') + body + fence + QLatin1Char('\n'), fence.length());
}
