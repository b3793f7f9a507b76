// Which attachments of a note's text are pictures for the list's thumbnails.
#include "core/Business/Note.h"

#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/UrlExtensions.h"

QList<QUrl> Note::getImagesFromContent() const {
    QList<QUrl> images;
    for (const AttachmentDetails &attachment : getImagesAndFiles(content())) {
        if (mimeType(attachment.url).startsWith(QStringLiteral("image/")) || isVideo(attachment.url))
            images.append(attachment.url);
    }
    return images;
}
