#pragma once

#include <QByteArray>
#include <QString>

// A long note as a person keeps one: a log of days with headings, paragraphs of ordinary prose
// (a few accented words, tags, links, emphasis), bullet, numbered and task lists, tables, block
// quotes, photos, and code blocks in several languages cut from this program's own sources. Made
// from a fixed seed: the same text every run, at least `length` characters long.
QString personalNote(qsizetype length);

// The same at about 1 MB.
const QString &oneMegabyteNote();

// Writes the pictures a personal note links to ("i/…" below `folder`), so that its images are
// there as a person's are; returns how many it wrote.
int writeNoteImages(const QString &folder, const QString &note);

// Writes the note as "<name>" in `folder`, with its pictures; returns the note's path.
QString writePersonalNote(const QString &folder, const QString &name, const QString &note);

// The floor of Markdown work: cmark-gfm alone parsing and rendering the text, with the
// preview's options and extensions and no passes of our own.
void bareCmark(const QByteArray &utf8);
// That HTML, as a bare page would show it.
QByteArray bareCmarkHtml(const QByteArray &utf8);
