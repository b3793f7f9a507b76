#pragma once

#include "core/TextRange.h"

#include <QString>
#include <QStringList>

#include <optional>

// One replacement of the text and the selection after it.
struct TextEdit {
    TextRange range;
    QString text;
    TextRange selection;
};

// The Markdown formatting commands over plain text with a selection. Task checkboxes are seen
// as their markers "- [ ] " and "- [x] "; other attachments pass through as one character.
// Every command answers the one edit that carries it out, or nothing to do.
class MarklightRegex;

class TextFormatter {
public:
    struct Options {
        QString boldMarker = QStringLiteral("__");
        QString italicMarker = QStringLiteral("*");
        // 1: two spaces, 2: four spaces, otherwise a tab.
        int indentUsing = 0;
    };

    TextFormatter(QString text, TextRange selection, Options options);
    TextFormatter(QString text, TextRange selection) : TextFormatter(std::move(text), selection, Options{}) {}

    // Whole paragraphs, line breaks included, under the selection; nothing when it ends beyond the text.
    std::optional<TextRange> paragraphRange() const;

    // Inline (TextFormatter.cpp).
    std::optional<TextEdit> bold() const;
    std::optional<TextEdit> italic() const;
    std::optional<TextEdit> strike() const;
    std::optional<TextEdit> header(const QString &prefix) const;
    std::optional<TextEdit> link() const;
    std::optional<TextEdit> wikiLink() const;
    std::optional<TextEdit> codeSpan() const;
    std::optional<TextEdit> codeBlock() const;

    // Lists, quotes and indentation (TextFormatterLists.cpp).
    bool isListParagraph() const;
    std::optional<TextEdit> list() const;
    std::optional<TextEdit> orderedList() const;
    std::optional<TextEdit> quote() const;
    std::optional<TextEdit> tab() const;
    std::optional<TextEdit> unTab() const;

    // Tasks (TextFormatterTasks.cpp).
    std::optional<TextEdit> todo() const;
    // The paragraph's first open marker ticked, else its first done marker opened.
    std::optional<TextEdit> toggleTodo() const;
    // The one marker that holds the location, ticked or opened; nothing when none does.
    std::optional<TextEdit> toggleTodo(qsizetype location) const;

    // Return (TextFormatterNewLine.cpp).
    std::optional<TextEdit> newLine() const;

private:
    std::optional<TextEdit> toggleMarkers(const MarklightRegex &pattern, const QStringList &markers, const QString &marker) const;
    std::optional<TextEdit> listLines(bool numbers) const;
    QString paragraphText(TextRange paragraph) const { return m_text.mid(paragraph.location, paragraph.length); }
    // The paragraph's lines without their breaks.
    QStringList paragraphLines(TextRange paragraph) const;
    // Selects the whole result of a rewrite of several selected lines, else puts the caret at its end.
    TextEdit rewrite(TextRange paragraph, const QString &result, qsizetype lineCount) const;
    TextEdit replaceSelection(const QString &text, qsizetype caretOffset) const;

    QString m_text;
    TextRange m_range;
    Options m_options;
};
