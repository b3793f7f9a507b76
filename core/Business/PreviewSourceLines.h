#pragma once

#include "core/TextRange.h"

#include <QString>
#include <QVariant>

#include <optional>

class Note;

// Source lines between the editor's text and its page. Lines are 1-based and split at line
// feeds; the page counts the lines of the text its front matter header replaced, so the
// editor's lines run ahead of the page's by the lines that header hides.
class PreviewSourceLines {
public:
    PreviewSourceLines() = delete;

    // Lines of the note's text the page does not have; 0 without front matter.
    static int hiddenLines(const Note &note);

    // The 1-based line of the character at `index`.
    static int lineAt(const QString &text, qsizetype index);
    // The page's line for the editor's line: 1 inside the hidden lines.
    static int pageLine(int editorLine, int hidden);
    // Where the editor's line for the page's `line` starts; a line past the end gives the last.
    static qsizetype lineStart(const QString &text, int line, int hidden);

    // What a double click on the page selects in the text: the first `word` (literal, case
    // sensitive) between the start of `line` and the end of `endLine` (page lines); else, for
    // an empty word, one of more than 200 characters or one not there, an empty range at the
    // start of `line`.
    static TextRange editHereSelection(const QString &text, int line, int endLine, const QString &word, int hidden);

    static constexpr qsizetype longestWord = 200;

    // The page's "editHere" message: a map with a numeric "line"; "endLine" defaults to it,
    // "word" to empty and is trimmed. Nothing for any other body.
    struct EditHere {
        int line = 1;
        int endLine = 1;
        QString word;
    };
    static std::optional<EditHere> parseEditHere(const QVariant &body);
};
