#pragma once

#include <QList>
#include <QUrl>

// The files a note's text links to, as loading found them.
struct LoadedAttachments {
    QList<QUrl> imageUrl;    // existing image and video files
    QList<QUrl> attachments; // every other linked file, missing ones included
};
