#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// The program's own clipboard and drag formats; the identifiers are the whole contract
// between the view that writes and the view that reads.
namespace PasteboardType {
extern const QString note;       // dragged notes' URLs, in row order
extern const QString project;    // one dragged folder's path as text per item
extern const QString attributed; // styled text of the editor, see AttributedPasteboardPayload
}

// The URL lists of the note type, written as a text/uri-list is: one URL a line, "#" lines
// ignored; anything that is not an absolute URL is left out.
namespace PasteboardType {
QByteArray encodeUrls(const QList<QUrl> &urls);
QList<QUrl> decodeUrls(const QByteArray &data);
}
