#pragma once

#include "core/AttributedString.h"
#include "core/TextRange.h"

#include <QList>

// Where prose stops in a note: spelling and typing substitutions keep out of code, links, tags,
// front matter and account values.
namespace SpellingWords {
// The words of `paragraph` worth a spelling check, in text order.
QList<TextRange> checkable(const AttributedString &text, TextRange paragraph, const QList<TextRange> &codeBlocks);
// `position` lies in a fenced block, a code span, or after a backtick still open on its line.
bool isInCode(const AttributedString &text, qsizetype position, const QList<TextRange> &codeBlocks);
}
