#pragma once

#include <QtGlobal>

// Which recorded combinations the hot-key recorder takes: those with Command or Control, and,
// when allowed, those whose only modifier is Option (with or without Shift).
class ShortcutValidator {
public:
    bool allowAnyShortcutWithOptionModifier = false;

    bool isAcceptable(quint64 modifierFlags) const;
};
