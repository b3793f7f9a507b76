/*
 * Translates between line numbers of the editor's text and those of the page, and turns a page's
 * request to edit a spot into a selection. Everything hangs on one offset, the count from
 * hiddenLines: pageLine subtracts it, while lineStart and editHereSelection add it to reach the
 * editor's line. The functions keep no state, so the offset passed in must belong to the same text
 * as the line.
 */
#include "core/Business/PreviewSourceLines.h"

#include "core/Business/Note.h"
#include "core/Business/PreviewTasks.h"
#include "core/Extensions/VariantNumber.h"

#include <QVariantMap>

#include <algorithm>

namespace {

// Where line `line` starts, walking line by line and stopping at the text's end.
qsizetype startOfLine(const QString &text, qsizetype line) {
    qsizetype at = 0;
    for (qsizetype i = 1; i < line && at < text.size(); ++i) {
        const qsizetype feed = text.indexOf(u'\n', at);
        at = feed < 0 ? text.size() : feed + 1;
    }
    return at;
}

// Where line `line` ends, its line feed included.
qsizetype endOfLine(const QString &text, qsizetype line) {
    const qsizetype start = startOfLine(text, line);
    const qsizetype feed = text.indexOf(u'\n', start);
    return feed < 0 ? text.size() : feed + 1;
}

std::optional<int> wholeNumber(const QVariant &value) {
    const std::optional<double> number = variantNumber(value);
    if (!number)
        return std::nullopt;
    // The clamp keeps the cast within int's range; the fraction is dropped, so 2.9 becomes 2.
    return static_cast<int>(std::clamp(*number, -1e9, 1e9));
}

} // namespace

int PreviewSourceLines::hiddenLines(const Note &note) {
    return PreviewTasks::previewLineOffset(note.contentString());
}

int PreviewSourceLines::lineAt(const QString &text, qsizetype index) {
    const qsizetype end = std::clamp<qsizetype>(index, 0, text.size());
    return static_cast<int>(QStringView(text).left(end).count(u'\n')) + 1;
}

int PreviewSourceLines::pageLine(int editorLine, int hidden) {
    const int line = editorLine - hidden;
    return line < 2 ? 1 : line;
}

qsizetype PreviewSourceLines::lineStart(const QString &text, int line, int hidden) {
    // Added as qsizetype, so a huge line from the page does not overflow int.
    const qsizetype target = std::max<qsizetype>(qsizetype(line) + hidden, 1);
    // The start of the last line when the target lies past the end.
    qsizetype at = 0;
    for (qsizetype i = 1; i < target; ++i) {
        const qsizetype feed = text.indexOf(u'\n', at);
        if (feed < 0)
            break;
        at = feed + 1;
    }
    return at;
}

TextRange PreviewSourceLines::editHereSelection(const QString &text, int line, int endLine, const QString &word,
                                                int hidden) {
    const qsizetype start = startOfLine(text, std::max<qsizetype>(qsizetype(line) + hidden, 1));
    // An `endLine` before `line` leaves an empty stretch rather than a negative length, so no word
    // is found and the start is returned.
    const qsizetype end = std::max(start, endOfLine(text, std::max<qsizetype>(qsizetype(endLine) + hidden, 1)));
    if (!word.isEmpty() && word.size() <= longestWord) {
        const qsizetype found = QStringView(text).mid(start, end - start).indexOf(word, 0, Qt::CaseSensitive);
        if (found >= 0)
            return TextRange(start + found, word.size());
    }
    return TextRange(start, 0);
}

std::optional<PreviewSourceLines::EditHere> PreviewSourceLines::parseEditHere(const QVariant &body) {
    if (body.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = body.toMap();
    const std::optional<int> line = wholeNumber(map.value(QStringLiteral("line")));
    if (!line)
        return std::nullopt;
    EditHere request;
    request.line = *line;
    // An `endLine` that is absent or not a number does not spoil the request; only `line` is
    // required.
    request.endLine = wholeNumber(map.value(QStringLiteral("endLine"))).value_or(*line);
    const QVariant word = map.value(QStringLiteral("word"));
    if (word.typeId() == QMetaType::QString)
        request.word = word.toString().trimmed();
    return request;
}
