#pragma once

#include <QHashFunctions>
#include <QString>

// Modifier-flag bits of a key combination as the settings keep them.
namespace ModifierFlags {
constexpr quint64 shift = 0x20000;
constexpr quint64 control = 0x40000;
constexpr quint64 option = 0x80000;
constexpr quint64 command = 0x100000;
// The four above; every other bit (Caps Lock, keypad, device bits) is dropped from a recording.
constexpr quint64 deviceIndependent = 0x1e0000;
}

// One system-wide hot key as stored in the settings: the key code and the modifier-flag bits
// (Shift 0x20000, Control 0x40000, Option 0x80000, Command 0x100000), both unchanged.
class GlobalShortcut {
public:
    GlobalShortcut(quint64 keyCode, quint64 modifierFlags) : keyCode(keyCode), modifierFlags(modifierFlags) {}

    quint64 keyCode;
    quint64 modifierFlags;

    // "⌃⌥⇧⌘" as far as set, then the key's name, or "Key " and the code for an unnamed key.
    QString displayString() const;
    // As Linux desktops write a combination: "Super+Ctrl+Alt+Shift+N" as far as set (Control is
    // Super here, Command Ctrl, Option Alt), then the key's name, or "Key " and the code.
    QString desktopDisplayString() const;
    // The name of a key code; empty for a code the table lacks.
    static QString keyName(quint64 keyCode);

    friend bool operator==(const GlobalShortcut &, const GlobalShortcut &) = default;
};

inline size_t qHash(const GlobalShortcut &shortcut, size_t seed = 0) {
    return qHashMulti(seed, shortcut.keyCode, shortcut.modifierFlags);
}
