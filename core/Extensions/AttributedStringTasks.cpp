#include "core/Extensions/AttributedStringTasks.h"

#include "core/AttributedBox.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/UserDataService.h"

#include <QColor>

namespace {

const QString openMarker = QStringLiteral("- [ ] ");
const QString doneMarker = QStringLiteral("- [x] ");
constexpr qsizetype markerLength = 6;

// The marker starting at index, if any: 0 open, 1 done, -1 none.
int markerAt(const QString &text, qsizetype index) {
    if (index + markerLength > text.size())
        return -1;
    const QStringView view = QStringView(text).mid(index, markerLength);
    if (view == openMarker)
        return 0;
    if (view == doneMarker)
        return 1;
    return -1;
}

}

void loadTasks(AttributedString &text) {
    const QString &original = text.string();
    if (!original.contains(QStringLiteral("- [")))
        return;

    // One pass: the markers cannot overlap and a checkbox never forms a new marker, so replacing
    // them left to right gives what replacing each kind's first occurrence in turn gives.
    AttributedString result;
    QList<qsizetype> doneCheckboxes; // locations in the result
    qsizetype copied = 0;
    qsizetype index = original.indexOf(QStringLiteral("- ["));
    while (index >= 0) {
        const int kind = markerAt(original, index);
        if (kind < 0) {
            index = original.indexOf(QStringLiteral("- ["), index + 1);
            continue;
        }
        result.append(text.attributedSubstring(TextRange(copied, index - copied)));
        if (kind == 1)
            doneCheckboxes.append(result.length());
        result.append(kind == 1 ? AttributedBox::getCleanChecked() : AttributedBox::getCleanUnchecked());
        result.append(AttributedString(QStringLiteral(" ")));
        copied = index + markerLength;
        index = original.indexOf(QStringLiteral("- ["), copied);
    }
    if (copied == 0 && doneCheckboxes.isEmpty() && result.isEmpty())
        return;
    result.append(text.attributedSubstring(TextRange(copied, original.size() - copied)));

    if (!doneCheckboxes.isEmpty()) {
        const QColor color = UserDataService::instance().isDark() ? QColor(Qt::white) : QColor(Qt::black);
        const AttributedString::Attributes strike{
            {AttributedStringKey::strikethroughColor, color},
            {AttributedStringKey::strikethrough, 1},
        };
        // Each done task strikes its paragraph; its own checkbox and space replace struck
        // characters and so stay as made.
        TextRange lastParagraph = TextRange::none();
        for (const qsizetype location : doneCheckboxes) {
            const TextRange paragraph = result.paragraphRange(TextRange(location, 0));
            if (paragraph != lastParagraph)
                result.addAttributes(strike, paragraph);
            lastParagraph = paragraph;
        }
        for (const qsizetype location : doneCheckboxes) {
            for (const QString &key : strike.keys())
                result.removeAttribute(key, TextRange(location, 2));
        }
    }
    text = result;
}

AttributedString unloadTasks(const AttributedString &text) {
    AttributedString result;
    qsizetype copied = 0;
    text.enumerateAttribute(AttributedStringKey::attachment, TextRange(0, text.length()),
                            [&](const QVariant &value, TextRange run, bool &) {
                                if (!value.isValid() || run.length != 1)
                                    return;
                                const QVariant todo = text.attribute(AttributedStringKey::todo, run.location);
                                if (todo.typeId() != QMetaType::Int)
                                    return;
                                result.append(text.attributedSubstring(TextRange(copied, run.location - copied)));
                                // The marker is text again: the checkbox's other attributes, not its attachment.
                                AttributedString::Attributes attributes = text.attributes(run.location);
                                attributes.remove(AttributedStringKey::attachment);
                                attributes.remove(AttributedStringKey::todo);
                                result.append(AttributedString(todo.toInt() == 1 ? QStringLiteral("- [x]")
                                                                                 : QStringLiteral("- [ ]"),
                                                               attributes));
                                copied = run.upperBound();
                            });
    if (copied == 0)
        return text;
    result.append(text.attributedSubstring(TextRange(copied, text.length() - copied)));
    return result;
}
