/*
 * Accepts Command or Control with whatever else is held, Option without them only by the flag, and
 * Shift alone never.
 */
#include "app/Preferences/ShortcutValidator.h"

#include "core/GlobalShortcut.h"

bool ShortcutValidator::isAcceptable(quint64 modifierFlags) const {
    if (modifierFlags & (ModifierFlags::command | ModifierFlags::control))
        return true;
    return (modifierFlags & ModifierFlags::option) && allowAnyShortcutWithOptionModifier;
}
