#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QUrl>

#include <optional>

// "editors.settings": the windows open at the last quit, backmost note window first, the main
// window last. A JSON array of objects with "url", "frame" (x, y, width, height: WindowFrame),
// "main", "key" and "preview".
namespace WindowStateFile {

struct Entry {
    QUrl url;
    // None when the saved one was not usable: the window is placed as a new one.
    std::optional<QRect> frame;
    bool main = false;
    bool key = false;
    bool preview = false;
};

QString path();
// Entries with a missing or mistyped field are left out, those with a frame of absurd numbers
// kept without it; an unreadable file or one of another shape gives none.
QList<Entry> read(const QString &path);
// Replaces the file whole, making its folder when missing; false, with the old file kept, when
// it cannot be written.
bool write(const QString &path, const QList<Entry> &entries);

}
