#pragma once

#include <QtGlobal>
#include <Qt>

#include <optional>

// The one translation between the stored virtual key codes and modifier bits of the settings and
// what this desktop speaks: Qt keys for key events, X key symbols and modifier masks for grabs.
// Command is Ctrl, Option is Alt, Control is Meta (the Super key under X11).
namespace VirtualKeyTable {

// The code of a Qt key; `keypad` tells a keypad key from its main-block twin. Nullopt for keys
// without a code (modifier keys, media keys, letters outside the Latin alphabet).
std::optional<quint16> keyCode(int qtKey, bool keypad);
// The Qt key of a code, keypad keys with the keypad modifier; nullopt for codes the table lacks.
std::optional<QKeyCombination> qtKey(quint64 keyCode);
// The X key symbol of a code; nullopt for codes the table lacks.
std::optional<quint32> keysym(quint64 keyCode);

// Modifier bits of Qt modifiers, and back.
quint64 modifierFlags(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers qtModifiers(quint64 modifierFlags);

// The X modifier mask (ShiftMask, ControlMask, Mod1Mask, Mod4Mask) of modifier bits.
quint16 x11ModifierMask(quint64 modifierFlags);

}
