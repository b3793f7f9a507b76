/*
 * Turns note text into HTML by rewriting a few lines as raw HTML and letting cmark-gfm do the
 * rest. renderMarkdownHTML runs keepExtraBlankLines itself when asked;
 * replaceHorizontalRulesOutsideCodeBlocks is a separate pass that it does not call. Both passes
 * walk line by line, remember whether they are inside a fence, and swap lines in place so that
 * line numbers hold.
 */
#include "core/Business/MarkdownRendering.h"

#include "core/Extensions/CharacterSets.h"
#include "core/Extensions/DoubleFormatting.h"

#include <QByteArray>
#include <QStringList>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <memory>

namespace {

struct ParserDeleter {
    void operator()(cmark_parser *parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter {
    void operator()(cmark_node *node) const { cmark_node_free(node); }
};
// cmark_parser_new uses the default allocator and the rendered text comes from it too, so it must
// be freed there, not with delete.
struct BufferDeleter {
    void operator()(char *buffer) const { cmark_get_default_mem_allocator()->free(buffer); }
};

constexpr int parserOptions = CMARK_OPT_FOOTNOTES;
// Without CMARK_OPT_UNSAFE cmark-gfm leaves raw HTML out, and the "toc" and gap elements put into
// the text would vanish with it.
constexpr int renderOptions = CMARK_OPT_UNSAFE | CMARK_OPT_HARDBREAKS;

// Steps by `units` so that a character made of a surrogate pair is judged and skipped whole. A
// line of white space alone comes back empty, which is how blank lines are recognised.
QStringView trimmedHorizontally(QStringView line) {
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end) {
        qsizetype units = 1;
        if (!CharacterSets::isWhitespace(CharacterSets::scalarAt(line, start, &units)))
            break;
        start += units;
    }
    while (end > start) {
        qsizetype units = 1;
        if (!CharacterSets::isWhitespace(CharacterSets::scalarBefore(line, end, &units)))
            break;
        end -= units;
    }
    return line.mid(start, end - start);
}

qsizetype leadingRun(QStringView text, QChar character) {
    qsizetype count = 0;
    while (count < text.size() && text[count] == character)
        ++count;
    return count;
}

}

std::optional<QString> renderMarkdownHTML(const QString &markdown, bool sourcePositions, bool keepBlankLines) {
    QString text = markdown;
    text.replace(QStringLiteral("{{TOC}}"), QStringLiteral("<div id=\"toc\"></div>"));
    if (keepBlankLines)
        text = keepExtraBlankLines(text);

    // The initialiser of a local static runs once per process and other threads wait for it, so
    // registration is over before the lookup below.
    static const bool registered = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return true;
    }();
    (void)registered;

    const std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(parserOptions));
    if (!parser)
        return std::nullopt;
    for (const char *name : {"table", "autolink", "strikethrough", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }

    const QByteArray utf8 = text.toUtf8();
    cmark_parser_feed(parser.get(), utf8.constData(), static_cast<size_t>(utf8.size()));
    const std::unique_ptr<cmark_node, NodeDeleter> document(cmark_parser_finish(parser.get()));
    if (!document)
        return std::nullopt;

    const int options = renderOptions | (sourcePositions ? CMARK_OPT_SOURCEPOS : 0);
    const std::unique_ptr<char, BufferDeleter> html(cmark_render_html(document.get(), options, nullptr));
    if (!html)
        return std::nullopt;
    return QString::fromUtf8(html.get());
}

QString keepExtraBlankLines(const QString &text) {
    QStringList lines = text.split(u'\n');
    const qsizetype count = lines.size();
    bool inFence = false;
    QChar fenceCharacter;
    qsizetype fenceLength = 0;

    qsizetype i = 0;
    while (i < count) {
        const QStringView trimmed = trimmedHorizontally(lines[i]);
        if (inFence) {
            // A closing fence needs the opening character and at least the opening length: "```"
            // does not end a block opened with "````".
            if (!trimmed.isEmpty() && trimmed[0] == fenceCharacter && leadingRun(trimmed, fenceCharacter) >= fenceLength)
                inFence = false;
            ++i;
            continue;
        }
        if (!trimmed.isEmpty()) {
            if (trimmed[0] == u'`' || trimmed[0] == u'~') {
                const qsizetype run = leadingRun(trimmed, trimmed[0]);
                if (run >= 3) {
                    inFence = true;
                    fenceCharacter = trimmed[0];
                    fenceLength = run;
                }
            }
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < count && trimmedHorizontally(lines[j]).isEmpty())
            ++j;
        const qsizetype blankRun = j - i;
        // Only the first line of the run is replaced. At least one blank line stays behind it and
        // ends the HTML block, so the text that follows is parsed as Markdown again. For three
        // blank lines blankRun is 3 and the gap is (3 - 1) * 1.5 = 3 em high.
        if (blankRun >= 2 && i > 0 && j < count)
            lines[i] = QStringLiteral("<div class=\"qelm-gap\" style=\"height:") +
                       printedDouble(static_cast<double>(blankRun - 1) * 1.5) + QStringLiteral("em\"></div>");
        i = j;
    }
    return lines.join(u'\n');
}

QString replaceHorizontalRulesOutsideCodeBlocks(const QString &text) {
    QStringList lines = text.split(u'\n');
    const qsizetype count = lines.size();
    bool inCode = false;
    qsizetype fenceLength = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView line = lines[i];
        // At most three spaces may stand before a fence; with four, mid(3) starts with a space and
        // `ticks` is 0.
        const qsizetype spaces = std::min<qsizetype>(leadingRun(line, u' '), 3);
        const qsizetype ticks = leadingRun(line.mid(spaces), u'`');
        if (!inCode) {
            if (ticks >= 3) {
                inCode = true;
                fenceLength = ticks;
            } else if (line == QLatin1String("---") && i != 0 && i < count - 1) {
                lines[i] = QStringLiteral("<hr>");
            }
        } else if (ticks >= fenceLength) {
            inCode = false;
            fenceLength = 0;
        }
    }
    return lines.join(u'\n');
}
