#pragma once

#include <QString>
#include <QStringList>

// Thousands of notes name the same few tags, many times each: their lists share one string for
// each name.
QString sharedTagName(const QString &tag);

// The same tags in a list of the exact size, each name shared: a note keeps its list for as long
// as it is listed, and a list grown by appends would keep its spare room as long.
QStringList sharedTagNames(const QStringList &tags);
