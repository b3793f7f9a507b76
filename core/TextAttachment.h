#pragma once

#include <QImage>
#include <QMetaType>
#include <QRectF>
#include <QString>

#include <memory>

// The object behind an attachment character (U+FFFC). The editor draws its picture; the text
// keeps only a shared reference, so every attachment is its own object and two never merge
// into one attribute run.
class TextAttachment {
public:
    // Named picture of the application (checkboxes); empty when the picture is set directly.
    QString imageName;
    // Loaded later by the editor for image and file attachments.
    QImage image;
    // In points, relative to the baseline; empty for the picture's own size.
    QRectF bounds;
    // The bounds are a picture's, taken from its file's header before it is decoded: the
    // layout leaves its room as for the picture.
    bool roomReserved = false;
    // Counts the decodes asked for: only the newest one's picture is put in, so a slow decode at
    // an old width cannot replace a newer one that finished first.
    quint64 decodesAsked = 0;
};

using TextAttachmentRef = std::shared_ptr<TextAttachment>;

Q_DECLARE_METATYPE(TextAttachmentRef)
