#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Every match of the pattern ("." also matching line separators), in order; each as the texts
// of its capture ranges, the whole match first and "" for a group that took no part.
// A pattern that does not compile gives an empty list and logs nothing.
QList<QStringList> matchingStrings(const QString &text, const QString &regex);
