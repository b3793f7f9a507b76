#pragma once

class AttributedString;

// True when some character carries AttributedStringKey::todo, whatever its value (open or
// done task); false for an empty text.
bool hasTodoAttribute(const AttributedString &text);
