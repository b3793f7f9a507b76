/*
 * Turns task markers in a text into checkbox attachments and back. loadTasks collects the markers,
 * then the paragraphs that hold a done one, and last builds a new string from the stretches
 * between markers and a box for each marker. unloadTasks walks the attachment runs, asks
 * taskMarker which of them are checkboxes and puts marker text in their place. Loading adds a
 * blank after each box, and unloading writes five characters without one, so the spacing survives
 * the round trip.
 */
#include "core/Extensions/AttributedStringTasks.h"

#include "core/AttributedBox.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/LineRange.h"
#include "core/UserDataService.h"

#include <QColor>

namespace {

const QString openMarker = QStringLiteral("- [ ] ");
const QString doneMarker = QStringLiteral("- [x] ");
// Both markers are six units long, so one length serves to compare a marker and to step over it.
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

QColor doneTaskStrikeColor() {
    return UserDataService::instance().isDark() ? QColor(Qt::white) : QColor(Qt::black);
}

void loadTasks(AttributedString &text) {
    const QString &original = text.string();
    struct Marker {
        qsizetype location;
        bool done;
    };
    QList<Marker> markers;
    for (qsizetype index = original.indexOf(QStringLiteral("- [")); index >= 0;) {
        const int kind = markerAt(original, index);
        if (kind < 0) {
            // After a failed try the search moves on by one unit only, as a marker may start
            // inside the text just refused: in "- [- [ ] " the try at 0 fails and the one at 3
            // succeeds.
            index = original.indexOf(QStringLiteral("- ["), index + 1);
            continue;
        }
        markers.append({index, kind == 1});
        index = original.indexOf(QStringLiteral("- ["), index + markerLength);
    }
    if (markers.isEmpty())
        return;

    // The paragraphs of done tasks, in order; markers hold no line break, so the paragraphs are
    // the same before and after the replacement.
    QList<TextRange> struck;
    for (const Marker &marker : markers) {
        if (!marker.done)
            continue;
        const TextRange paragraph = paragraphRange(original, TextRange(marker.location, 0));
        // Markers come in rising order, so a look at the last entry is enough to list a paragraph
        // with two done tasks once.
        if (struck.isEmpty() || struck.last() != paragraph)
            struck.append(paragraph);
    }
    const AttributedString::Attributes strike{
        {AttributedStringKey::strikethroughColor, doneTaskStrikeColor()},
        {AttributedStringKey::strikethrough, 1},
    };
    // Asked with rising locations only.
    qsizetype probe = 0;
    const auto isStruck = [&](qsizetype location) {
        // The cursor only moves forward, so all lookups together pass over the struck paragraphs
        // once; a lower location asked later could be missed.
        while (probe < struck.size() && struck[probe].upperBound() <= location)
            ++probe;
        return probe < struck.size() && struck[probe].contains(location);
    };

    // One pass, building the result part by part: the markers cannot overlap and a checkbox
    // never forms a new marker, so this gives what replacing each first occurrence in turn gives.
    AttributedString result;
    // Kept outside the lambda so that each call goes on where the one before stopped; this relies
    // on the stretches being copied in text order.
    qsizetype struckIndex = 0;
    const auto appendOriginal = [&](qsizetype from, qsizetype to) {
        while (from < to) {
            while (struckIndex < struck.size() && struck[struckIndex].upperBound() <= from)
                ++struckIndex;
            // Each turn copies a piece that is wholly struck or wholly plain. With a struck
            // paragraph from 10 to 20, copying 5 to 25 gives 5 to 10 plain, 10 to 20 struck and 20
            // to 25 plain.
            qsizetype end = to;
            bool inStruck = false;
            if (struckIndex < struck.size()) {
                const TextRange &range = struck[struckIndex];
                if (range.location <= from) {
                    inStruck = true;
                    end = std::min(to, range.upperBound());
                } else {
                    end = std::min(to, range.location);
                }
            }
            AttributedString part = text.attributedSubstring(TextRange(from, end - from));
            if (inStruck)
                part.addAttributes(strike, TextRange(0, part.length()));
            result.append(part);
            from = end;
        }
    };

    qsizetype copied = 0;
    for (const Marker &marker : markers) {
        appendOriginal(copied, marker.location);
        AttributedString box = marker.done ? AttributedBox::getCleanChecked() : AttributedBox::getCleanUnchecked();
        box.append(AttributedString(QStringLiteral(" ")));
        // An open task in a done task's paragraph is struck with it; a done checkbox and its
        // space replace struck characters and stay as made.
        if (!marker.done && isStruck(marker.location))
            box.addAttributes(strike, TextRange(0, box.length()));
        result.append(box);
        // Skips the marker's own text, for which the box and its blank now stand.
        copied = marker.location + markerLength;
    }
    appendOriginal(copied, original.size());
    // Every offset above is into the old text, so it is replaced only after the last stretch has
    // been copied.
    text = result;
}

std::optional<QString> taskMarker(const AttributedString &text, TextRange run) {
    if (run.length != 1)
        return std::nullopt;
    const QVariant todo = text.attribute(AttributedStringKey::todo, run.location);
    // An absent value would read as 0 through toInt, and any other attachment would then pass for
    // an open task, so the type is tested first.
    if (todo.typeId() != QMetaType::Int)
        return std::nullopt;
    return todo.toInt() == 1 ? QStringLiteral("- [x]") : QStringLiteral("- [ ]");
}

AttributedString unloadTasks(const AttributedString &text) {
    AttributedString result;
    // The end of the last checkbox replaced. Other attachments leave it alone and are copied
    // unchanged with the stretch around them.
    qsizetype copied = 0;
    text.enumerateAttribute(AttributedStringKey::attachment, TextRange(0, text.length()),
                            [&](const QVariant &value, TextRange run, bool &) {
                                if (!value.isValid())
                                    return;
                                const std::optional<QString> marker = taskMarker(text, run);
                                if (!marker)
                                    return;
                                result.append(text.attributedSubstring(TextRange(copied, run.location - copied)));
                                // The marker is text again: the checkbox's other attributes, not its attachment.
                                AttributedString::Attributes attributes = text.attributes(run.location);
                                attributes.remove(AttributedStringKey::attachment);
                                attributes.remove(AttributedStringKey::todo);
                                result.append(AttributedString(*marker, attributes));
                                copied = run.upperBound();
                            });
    // A replaced run ends at 1 or later, so 0 means that no checkbox was found.
    if (copied == 0)
        return text;
    result.append(text.attributedSubstring(TextRange(copied, text.length() - copied)));
    return result;
}
