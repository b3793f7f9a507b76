/*
 * Turns a paragraph style into a Qt block format, leaving a property unset where the style holds
 * its default.
 */
#include "core/ParagraphStyle.h"

QTextBlockFormat ParagraphStyle::blockFormat() const {
    QTextBlockFormat format;
    if (!tabStops.isEmpty())
        format.setTabPositions(tabStops);
    if (headIndent != 0) {
        // With an indent of 20 the first line starts at 20 - 20 = 0 and the others at 20.
        format.setLeftMargin(headIndent);
        format.setTextIndent(-headIndent);
    }
    if (lineSpacing != 0)
        format.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    if (alignment)
        format.setAlignment(*alignment);
    return format;
}
