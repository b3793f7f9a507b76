#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QUrl>

// "editors.settings": the windows open at the last quit, backmost note window first, the main
// window last. A JSON array of objects with "url", "frame" (x, y, width, height), "main", "key"
// and "preview".
namespace WindowStateFile {

struct Entry {
    QUrl url;
    QRect frame;
    bool main = false;
    bool key = false;
    bool preview = false;
};

QString path();
// Entries with a missing or mistyped field are left out; an unreadable file or one of another
// shape gives none.
QList<Entry> read(const QString &path);
// Replaces the file whole, making its folder when missing; false, with the old file kept, when
// it cannot be written.
bool write(const QString &path, const QList<Entry> &entries);

}
