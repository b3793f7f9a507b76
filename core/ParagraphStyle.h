#pragma once

#include <QList>
#include <QMetaType>
#include <QTextBlockFormat>
#include <QTextOption>

#include <optional>

// How a paragraph is laid out: the value of AttributedStringKey::paragraphStyle. It reaches the
// document as its block's format.
struct ParagraphStyle {
    // Extra room between lines, in points.
    double lineSpacing = 0;
    // Empty: the document's default stops.
    QList<QTextOption::Tab> tabStops;
    // Indent of the lines after the first (the first starts at the margin).
    double headIndent = 0;
    // None: the document's default alignment.
    std::optional<Qt::Alignment> alignment;

    // Tab positions, the head indent as left margin with the first line pulled back by it,
    // and the line spacing added to each line's height.
    QTextBlockFormat blockFormat() const;

    friend bool operator==(const ParagraphStyle &, const ParagraphStyle &) = default;
};

Q_DECLARE_METATYPE(ParagraphStyle)
