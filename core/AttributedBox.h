#pragma once

#include "core/AttributedString.h"

// One-character checkbox attachments for task markers: a fresh attachment on every call,
// carrying AttributedStringKey::todo (0 open, 1 done).
class AttributedBox {
public:
    AttributedBox() = delete;

    static AttributedString getCleanUnchecked();
    static AttributedString getCleanChecked();
};
