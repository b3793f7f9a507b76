// The note's text as the Markdown the preview, printing and publishing render.
#include "core/Business/Note.h"

#include "core/Business/MarkdownRendering.h"
#include "core/CodeBlockDetector.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/StringTrimming.h"
#include "core/NotesTextProcessor.h"
#include "core/UserDefaultsManagement.h"

#include <QStringList>

namespace {

// The value of a "key: value" line: every "key:" removed, trimmed, one pair of quotes dropped.
QString metaValue(const QString &line, const QString &key) {
    QString value = line;
    value.remove(key);
    value = trim(value);
    if (value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.size() >= 2 ? value.mid(1, value.size() - 2) : QString();
    return value;
}

} // namespace

QString Note::getPrettifiedContent() const {
    return prettifiedContent(unloadAttachments(content()), codeBlockRangesCache().has_value(),
                             UserDefaultsManagement::inlineTags());
}

QString Note::prettifiedContent(AttributedString text, bool protectBlocks, bool inlineTags) {
    // Cached blocks were found in the editor's text, with one character per attachment, and
    // each conversion lengthens the text again; so, when the note has its blocks, they are
    // found anew in the text each conversion works on, and the offsets stay right.
    const auto blocksOf = [&](const AttributedString &current) -> std::optional<QList<TextRange>> {
        if (!protectBlocks)
            return std::nullopt;
        return CodeBlockDetector::shared().findCodeBlocks(current);
    };

    if (inlineTags)
        text = NotesTextProcessor::convertAppTags(text, blocksOf(text));
    text = NotesTextProcessor::convertAppLinks(text, blocksOf(text));

    return replaceHorizontalRulesOutsideCodeBlocks(cleanMetaData(text.string()));
}

QString Note::cleanMetaData(const QString &content) {
    const QString opening = QStringLiteral("---\n");
    const QString closing = QStringLiteral("\n---\n");
    if (!content.startsWith(opening))
        return content;
    const qsizetype end = content.indexOf(closing, opening.size());
    if (end < 0)
        return content;

    const QString frontMatter = content.mid(opening.size(), end - opening.size());
    const QString rest = content.mid(end + closing.size());

    QString title;
    QString author;
    QString date;
    for (const QString &line : frontMatter.split(u'\n')) {
        if (line.startsWith(QStringLiteral("title:")))
            title = metaValue(line, QStringLiteral("title:"));
        else if (line.startsWith(QStringLiteral("author:")))
            author = metaValue(line, QStringLiteral("author:"));
        else if (line.startsWith(QStringLiteral("date:")))
            date = metaValue(line, QStringLiteral("date:"));
    }

    // The values come from the note's text and go into HTML, so they are escaped.
    QString header;
    if (!title.isEmpty())
        header += QStringLiteral("<h1 class=\"no-border\">") + title.toHtmlEscaped() + QStringLiteral("</h1>\n\n");
    if (!author.isEmpty())
        header += u'_' + author.toHtmlEscaped() + QStringLiteral("_\n\n");
    if (!date.isEmpty())
        header += u'_' + date.toHtmlEscaped() + QStringLiteral("_\n\n");
    if (!header.isEmpty())
        header += QStringLiteral("<hr>\n\n");
    return header + rest;
}
