#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One class of words a language table colours, such as "keyword" or "built_in". The class
// name is the scope of its matches. Tables keep their classes in a list so that the order
// in which they are matched, and so the colour of a word listed twice, never varies.
struct KeywordClass {
    QString name;
    QStringList words;

    friend bool operator==(const KeywordClass &, const KeywordClass &) = default;
};

using Keywords = QList<KeywordClass>;
