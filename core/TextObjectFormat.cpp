/*
 * Translates between the content attributes of an attachment character in the mirror and the
 * properties of its format in the document. One table pairs each attribute key with a property
 * number, and both directions, the key list and the content filters follow it. The storage writes
 * through format() when it inserts or updates an object, and reads back through attributes() to
 * compare or adopt one.
 */
#include "core/TextObjectFormat.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/TextAttachment.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Key = AttributedStringKey;

namespace {
// A pair added here takes part in both conversions and in contentKeys(). The identity property
// stays out, so attributes() never returns it and a round trip compares equal to the mirror.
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
    // The bounds are tested first because at() needs a valid index. A bare U+FFFC without a valid
    // attachment is ordinary text.
    return index >= 0 && index < text.length() && text.string().at(index) == QChar::ObjectReplacementCharacter &&
           text.attribute(Key::attachment, index).isValid();
}

QTextCharFormat TextObjectFormat::format(const AttributedString::Attributes &attributes) {
    QTextCharFormat format;
    format.setObjectType(objectType);
    const TextAttachment *identity = nullptr;
    for (const auto &[key, property] : properties()) {
        const auto found = attributes.constFind(*key);
        // Invalid values leave no property, so attributes() later reports no such key.
        if (found == attributes.cend() || !found->isValid())
            continue;
        format.setProperty(property, *found);
        if (property == attachmentProperty)
            identity = found->value<TextAttachmentRef>().get();
    }
    // An int, the kind of value the document's format hash looks at.
    format.setProperty(identityProperty, int(quintptr(identity) >> 4));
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

// Takes a copy, so the caller's map keeps its content. Typing attributes pass through here, lest
// typed text inherit an attachment.
AttributedString::Attributes TextObjectFormat::withoutContent(AttributedString::Attributes attributes) {
    for (const QString &key : contentKeys())
        attributes.remove(key);
    return attributes;
}

AttributedString TextObjectFormat::contentOf(const AttributedString &text, TextRange range) {
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.length());
    // Clamping to start keeps the length from going negative: location 8, length 5 in 10 units
    // gives 8 to 10.
    const qsizetype end = std::clamp<qsizetype>(range.upperBound(), start, text.length());
    AttributedString result(text.string().mid(start, end - start));
    text.forEachRun(TextRange(start, end - start), [&](const AttributedString::Attributes &attributes, TextRange run) {
        AttributedString::Attributes content;
        for (const QString &key : contentKeys()) {
            const auto found = attributes.constFind(key);
            if (found != attributes.cend())
                content.insert(key, *found);
        }
        if (!content.isEmpty())
            result.addAttributes(content, TextRange(run.location - start, run.length));
    });
    return result;
}
