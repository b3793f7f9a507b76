#pragma once

#include <QString>
#include <QUrl>

// What an image or file attachment character carries: its file, its alt text and the link
// target as written in the Markdown (percent-decoded).
struct AttachmentDetails {
    QUrl url;
    QString title;
    QString path;

    friend bool operator==(const AttachmentDetails &, const AttachmentDetails &) = default;
};
