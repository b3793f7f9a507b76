#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <optional>

class QMimeData;

// The dragged notes' own payload: their file URLs in row order, as a JSON array of strings.
// The list writes it; the sidebar and the editor read it back on a drop.
namespace NotePasteboard {
QByteArray encode(const QList<QUrl> &urls);
// Absent for anything that is not an array of file URLs: a drop reads that as no notes.
std::optional<QList<QUrl>> decode(const QByteArray &data);
// The notes' URLs of the payload on `data`; absent without one or when it does not decode.
std::optional<QList<QUrl>> read(const QMimeData &data);
}
