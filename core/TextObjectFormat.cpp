#include "core/TextObjectFormat.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/TextAttachment.h"

#include <array>
#include <utility>

namespace Key = AttributedStringKey;

namespace {
const std::array<std::pair<const QString *, int>, 6> &properties() {
    static const std::array<std::pair<const QString *, int>, 6> table = {{
        {&Key::attachment, TextObjectFormat::attachmentProperty},
        {&Key::attachmentUrl, TextObjectFormat::attachmentUrlProperty},
        {&Key::attachmentPath, TextObjectFormat::attachmentPathProperty},
        {&Key::attachmentTitle, TextObjectFormat::attachmentTitleProperty},
        {&Key::attachmentSave, TextObjectFormat::attachmentSaveProperty},
        {&Key::todo, TextObjectFormat::todoProperty},
    }};
    return table;
}
}

const QStringList &TextObjectFormat::contentKeys() {
    static const QStringList keys = [] {
        QStringList list;
        for (const auto &[key, property] : properties())
            list.append(*key);
        return list;
    }();
    return keys;
}

bool TextObjectFormat::isObjectCharacter(const AttributedString &text, qsizetype index) {
    return index >= 0 && index < text.length() && text.string().at(index) == QChar::ObjectReplacementCharacter &&
           text.attribute(Key::attachment, index).isValid();
}

QTextCharFormat TextObjectFormat::format(const AttributedString::Attributes &attributes) {
    QTextCharFormat format;
    format.setObjectType(objectType);
    for (const auto &[key, property] : properties()) {
        const QVariant value = attributes.value(*key);
        if (value.isValid())
            format.setProperty(property, value);
    }
    // An int, the kind of value the document's format hash looks at.
    const TextAttachmentRef attachment = attributes.value(Key::attachment).value<TextAttachmentRef>();
    format.setProperty(identityProperty, int(quintptr(attachment.get()) >> 4));
    return format;
}

AttributedString::Attributes TextObjectFormat::attributes(const QTextFormat &format) {
    AttributedString::Attributes result;
    if (format.objectType() != objectType)
        return result;
    for (const auto &[key, property] : properties()) {
        if (format.hasProperty(property))
            result.insert(*key, format.property(property));
    }
    return result;
}

AttributedString::Attributes TextObjectFormat::withoutContent(AttributedString::Attributes attributes) {
    for (const QString &key : contentKeys())
        attributes.remove(key);
    return attributes;
}
