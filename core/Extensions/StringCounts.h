#pragma once

#include <QString>

// Words for the main window's counter: maximal runs of UTF-8 bytes other than tab, line feed,
// carriage return and space. Non-ASCII white space (a no-break space) joins words.
qsizetype countWords(const QString &text);

// Characters for the counter: the byte count for pure ASCII text, otherwise the number of
// user-perceived characters.
qsizetype countChars(const QString &text);
