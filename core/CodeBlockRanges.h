#pragma once

#include "core/TextRange.h"

#include <QList>

#include <optional>

// What changed among the fenced code blocks after one edit.
struct CodeBlockRanges {
    // Never filled by the comparison; kept for the record's shape.
    std::optional<QList<TextRange>> newRanges;
    // Blocks to highlight whole: completely new, split, merged and expanded blocks, in that order.
    std::optional<QList<TextRange>> code;
    // Stretches that were code before the edit and are no block now: style them as Markdown.
    std::optional<QList<TextRange>> md;
    // The unchanged block that holds the edit, and the part of it in the edited paragraph.
    std::optional<TextRange> edited;
    std::optional<TextRange> editedParagraph;

    CodeBlockRanges() = default;
    CodeBlockRanges(std::optional<QList<TextRange>> newRanges, std::optional<QList<TextRange>> code,
                    std::optional<QList<TextRange>> md, std::optional<TextRange> edited,
                    std::optional<TextRange> editedParagraph)
        : newRanges(std::move(newRanges)), code(std::move(code)), md(std::move(md)), edited(edited),
          editedParagraph(editedParagraph) {}
};
