/*
 * Links the checkboxes of a rendered page to the tasks in the note's Markdown by a shared number,
 * the task's 0-based place in taskLocations. numberCheckboxes writes that number into the HTML,
 * and flip takes one as text and toggles the task it points to. Both must count over the same
 * plain Markdown, which plainMarkdown produces from the note's content. A number holds only as
 * long as no task is added or removed before it.
 */
#include "core/Business/PreviewTasks.h"

#include "core/Business/Note.h"
#include "core/Business/NoteAttachmentUse.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/NotesTextProcessor.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Both marks are six characters long, so flip can replace either with the other over the same
// range without moving the text behind it.
const QString openMark = QStringLiteral("- [ ] ");
const QString doneMark = QStringLiteral("- [x] ");

qsizetype lineCount(const QString &text) {
    return text.count(u'\n') + 1;
}

// Where each line starts, line 1 first.
QList<qsizetype> lineStarts(const QString &text) {
    QList<qsizetype> starts{0};
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
        starts.append(at + 1);
    return starts;
}

// Only indentation and quote marks stand before the list item's own mark.
bool isItemPrefix(QStringView prefix) {
    return std::all_of(prefix.begin(), prefix.end(), [](QChar c) { return c == u' ' || c == u'\t' || c == u'>'; });
}

// Takes whole decimal numbers only: "+2" gives 2, while "2.5" or an empty body gives nothing, as
// does a number too large for 64 bits. "-1" passes here and is turned down by flip's range check.
std::optional<qsizetype> taskIndex(const QString &body) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(body).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = body.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<qsizetype>(value);
}

} // namespace

AttributedString PreviewTasks::plainMarkdown(const Note &note) {
    return plainMarkdown(note.content());
}

AttributedString PreviewTasks::plainMarkdown(const AttributedString &content) {
    return unloadImagesAndFiles(unloadTasks(content));
}

// In text order, which numberCheckboxes needs for its binary search; a place in this list is the
// task's number.
QList<qsizetype> PreviewTasks::taskLocations(const QString &plain) {
    QList<qsizetype> locations;
    NotesTextProcessor::allTodoInlineRegex().matches(plain, TextRange(0, plain.size()),
                                                     [&](const RegexMatch &match) { locations.append(match.range().location); });
    return locations;
}

int PreviewTasks::previewLineOffset(const QString &plain) {
    return static_cast<int>(lineCount(plain) - lineCount(Note::cleanMetaData(plain)));
}

// `html` must carry source positions on its list items, counted in the text without metadata;
// `lineOffset` brings them back to lines of `plain`.
QString PreviewTasks::numberCheckboxes(const QString &html, const QString &plain, int lineOffset) {
    static const QRegularExpression item(QStringLiteral("<li data-sourcepos=\"([0-9]+):[0-9]+-[0-9]+:[0-9]+\">"
                                                        "(<input type=\"checkbox\")"));
    const QList<qsizetype> tasks = taskLocations(plain);
    const QList<qsizetype> starts = lineStarts(plain);
    QString numbered;
    numbered.reserve(html.size() + html.size() / 16);
    qsizetype copied = 0;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype line = match.capturedView(1).toLongLong() + lineOffset;
        // An item that cannot be matched to a task stays unnumbered. The others keep their
        // numbers, because these come from the task list and not from counting checkboxes.
        if (line < 1 || line > starts.size())
            continue;
        const qsizetype start = starts[line - 1];
        const qsizetype end = line < starts.size() ? starts[line] : plain.size();
        const auto found = std::lower_bound(tasks.begin(), tasks.end(), start);
        if (found == tasks.end() || *found >= end || !isItemPrefix(QStringView(plain).sliced(start, *found - start)))
            continue;
        // Just behind `<input type="checkbox"`, so the new attribute lands inside the tag and the
        // rest of the tag follows unchanged.
        const qsizetype insertAt = match.capturedEnd(2);
        numbered += QStringView(html).sliced(copied, insertAt - copied);
        numbered += QStringLiteral(" data-task=\"%1\"").arg(found - tasks.begin());
        copied = insertAt;
    }
    numbered += QStringView(html).sliced(copied);
    return numbered;
}

// True means the note was saved, not that a task changed: a body without a valid number still goes
// through loading and saving with the text as it was.
bool PreviewTasks::flip(Note &note, const QString &body) {
    // A locked pack shows no text: saving would write the empty text over it.
    if (note.isEncryptedAndLocked())
        return false;
    AttributedString text = plainMarkdown(note);
    if (const std::optional<qsizetype> wanted = taskIndex(body)) {
        const QList<qsizetype> tasks = taskLocations(text.string());
        if (*wanted >= 0 && *wanted < tasks.size()) {
            const qsizetype at = tasks[*wanted];
            const bool done = QStringView(text.string()).sliced(at, doneMark.size()) == doneMark;
            text.replaceCharacters(TextRange(at, openMark.size()), done ? openMark : doneMark);
        }
    }
    // The whole text was turned into plain Markdown above, so its attachments are loaded again
    // before the note takes it as its content.
    loadAttachments(text, attachmentContext(note));
    note.saveContent(text);
    return true;
}
