#pragma once

#include "core/AttributedString.h"

#include <QStringList>
#include <QTextFormat>

// How an attachment character (U+FFFC) carries its content in a QTextDocument: as an object
// format whose properties are the attachment's attributes, so they travel with the text.
class TextObjectFormat {
public:
    TextObjectFormat() = delete;

    static constexpr int objectType = QTextFormat::UserObject + 1;
    enum Property {
        attachmentProperty = QTextFormat::UserProperty + 1,
        attachmentUrlProperty,
        attachmentPathProperty,
        attachmentTitleProperty,
        attachmentSaveProperty,
        todoProperty,
        // Drawn from the attachment object's address: the document hashes formats by their
        // plain values only, so without it all attachments' formats would share one hash.
        identityProperty,
    };

    // The attributes that are content of an attachment character, not presentation.
    static const QStringList &contentKeys();
    static bool isObjectCharacter(const AttributedString &text, qsizetype index);
    // The object format of the content attributes among these.
    static QTextCharFormat format(const AttributedString::Attributes &attributes);
    // The content attributes an object format carries; none for another format.
    static AttributedString::Attributes attributes(const QTextFormat &format);
    static AttributedString::Attributes withoutContent(AttributedString::Attributes attributes);
};
