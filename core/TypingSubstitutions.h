#pragma once

#include "core/TextFormatter.h"

#include <QChar>
#include <QStringView>

#include <optional>

// What typing turns into as it goes: curly quotes, dashes, and the spaces kept between words
// when a word is pasted or cut. Pure functions of the text; the editor decides when they apply.
namespace TypingSubstitutions {
struct QuoteMarks {
    QChar doubleOpen = QChar(0x201C);
    QChar doubleClose = QChar(0x201D);
    QChar singleOpen = QChar(0x2018);
    QChar singleClose = QChar(0x2019);
};
// The marks of the current locale.
QuoteMarks localeQuoteMarks();
// The straight quote just before `caret` as the opening or closing mark it stands for.
std::optional<TextEdit> quote(QStringView text, qsizetype caret, const QuoteMarks &marks);
// With the caret just past a space or line end: "--" before it becomes an en dash, "---" an em
// dash, when they stand alone between words; never at a line's start, where they are a rule or
// front matter.
std::optional<TextEdit> dash(QStringView text, qsizetype caret);
// A cut of a whole word takes one of the two spaces it would leave behind.
TextRange smartDeleteRange(QStringView text, TextRange selection);
// A word pasted against another word gets a space between them.
QString smartInsertText(QStringView text, TextRange replaced, const QString &inserted);
}
