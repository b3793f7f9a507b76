#pragma once

#include <QHashFunctions>

// One system-wide hot key as stored in the settings: the key code and the modifier-flag bits
// (Shift 0x20000, Control 0x40000, Option 0x80000, Command 0x100000), both unchanged.
class GlobalShortcut {
public:
    GlobalShortcut(quint64 keyCode, quint64 modifierFlags) : keyCode(keyCode), modifierFlags(modifierFlags) {}

    quint64 keyCode;
    quint64 modifierFlags;

    friend bool operator==(const GlobalShortcut &, const GlobalShortcut &) = default;
};

inline size_t qHash(const GlobalShortcut &shortcut, size_t seed = 0) {
    return qHashMulti(seed, shortcut.keyCode, shortcut.modifierFlags);
}
