#pragma once

#include <QList>
#include <QString>

// User-perceived characters (extended grapheme clusters) of a text.
namespace Graphemes {

// UTF-16 offsets of every character boundary, 0 and the text's length included.
QList<qsizetype> boundaries(QStringView text);

// Number of characters.
qsizetype count(QStringView text);

// UTF-16 offset where the character at character offset `index` begins; the text's length when
// the text has no more characters than that. Reads about as much of the text as it passes over.
qsizetype offsetOf(QStringView text, qsizetype index);

}
