#include "core/NotesTextProcessor.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/UserDefaultsManagement.h"

namespace Key = AttributedStringKey;

void NotesTextProcessor::concealSyntax(AttributedString &attributedString, TextRange range,
                                       std::optional<TextRange> caretParagraph) {
    const bool hide = UserDefaultsManagement::hideMarkdownSyntax();
    const QColor shownColor = syntaxColor();
    attributedString.enumerateAttribute(Key::font, range, [&](const QVariant &value, TextRange run, bool &) {
        if (value.metaType() != QMetaType::fromType<QFont>())
            return;
        const QVariant stored = attributedString.attribute(Key::concealedSyntaxFont, run.location);
        const QFont syntaxFont =
            stored.metaType() == QMetaType::fromType<QFont>() ? stored.value<QFont>() : value.value<QFont>();
        const bool shown = !hide || (caretParagraph && caretParagraph->intersects(run));
        AttributedString::Attributes attributes;
        attributes.insert(Key::concealedSyntaxFont, syntaxFont);
        attributes.insert(Key::font, syntaxFont);
        attributes.insert(Key::concealedSyntaxHidden, !shown);
        attributes.insert(Key::foregroundColor, shown ? shownColor : QColor(Qt::transparent));
        attributedString.addAttributes(attributes, run);
    });
}
