#pragma once

#include <QString>

// The scripts the preview container runs in a shown page: find with marks, moving between the
// marks, and the page's scroll position and source line. Text is only ever put into them
// escaped, so a search text can never become script.
class PreviewPageScripts {
public:
    PreviewPageScripts() = delete;

    // For a single- or double-quoted script string: backslash first, then quotes, then the line
    // breaks a string literal cannot hold.
    static QString escaped(const QString &text);

    // Removes the marks of an earlier search, marks every match of `text` (literal, any letter
    // case, within one text node) and makes the first one current; answers the number of marks.
    static QString search(const QString &text);
    // The next or previous mark becomes current (wrapping); answers its 1-based number.
    static QString next();
    static QString previous();
    // Every mark back to plain text.
    static QString removal();
    // The marks' style in the page head, put there once and replaced by each search.
    static QString style();

    static QString selectedText();
    // Answers { x, y, line }: the page's scroll offset and the source line at its top.
    static QString scrollState();
    // Coordinates always with a fractional part: "restorePreviewScrollPosition(12.0, 0.5);".
    static QString restoreScrollPosition(double x, double y);
    static QString restoreSourceLine(int line);
    // The same, unless the page was shown before its load and has been moved since.
    static QString placeAtSourceLine(int line);
};
