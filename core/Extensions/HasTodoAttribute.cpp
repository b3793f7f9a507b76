#include "core/Extensions/HasTodoAttribute.h"

#include "core/AttributedString.h"
#include "core/Extensions/AttributedStringKey.h"

bool hasTodoAttribute(const AttributedString &text) {
    bool found = false;
    text.enumerateAttributes(TextRange(0, text.length()),
                             [&found](const AttributedString::Attributes &attributes, TextRange, bool &stop) {
                                 if (attributes.contains(AttributedStringKey::todo))
                                     found = stop = true;
                             });
    return found;
}
