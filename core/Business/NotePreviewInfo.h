#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// What the note list shows of a note's text: its title, the start of the text after the
// title, and the image links in text order.
struct NotePreviewInfo {
    QString title;
    QString preview;
    QList<QUrl> imageUrl;
};
