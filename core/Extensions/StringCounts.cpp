#include "core/Extensions/StringCounts.h"

#include "core/Extensions/Graphemes.h"

// Both counts walk UTF-16 units: ASCII units map one to one onto UTF-8 bytes and every other
// unit only yields bytes of 128 and up, so the results equal the UTF-8 byte walks without
// building the UTF-8 copy of a whole note.

qsizetype countWords(const QString &text) {
    qsizetype count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 9 || u == 10 || u == 13 || u == 32) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}

qsizetype countChars(const QString &text) {
    for (const QChar c : text) {
        if (c.unicode() >= 128)
            return Graphemes::count(text);
    }
    return text.size();
}
