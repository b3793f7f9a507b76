#pragma once

#include <QByteArray>
#include <QString>

// About 1 MB of a typical long note: headings, paragraphs with tags and links, task lists,
// tables and fenced code blocks.
const QString &oneMegabyteNote();

// The floor of Markdown work: cmark-gfm alone parsing and rendering the text, with the
// preview's options and extensions and no passes of our own.
void bareCmark(const QByteArray &utf8);
