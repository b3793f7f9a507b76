#pragma once

#include <QString>

#include <optional>

class QKeyEvent;

// A key press as the window's key rules and the hot-key recorder see it: the virtual key code,
// the modifier bits and the characters typed.
struct KeyStroke {
    // Absent for a key the translation table lacks (a letter outside the Latin alphabet, say):
    // such a key still carries its characters.
    std::optional<quint16> keyCode;
    quint64 modifierFlags = 0;
    // Empty for keys without text (arrows, function keys). With Ctrl or Meta held, a letter,
    // digit or sign reads as itself, not as the control character Qt may report.
    QString characters;

    // Nullopt for a press of a modifier key alone, which is no key stroke of its own.
    static std::optional<KeyStroke> from(const QKeyEvent &event);
};
