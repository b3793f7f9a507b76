/*
 * Converts a Qt key event into a KeyStroke, with the key code and modifier bits translated by
 * VirtualKeyTable. The typed characters come from Qt, except where Ctrl or Meta has left no usable
 * text; they are then rebuilt from the key.
 */
#include "core/KeyStroke.h"

#include "core/VirtualKeyTable.h"

#include <QKeyEvent>

namespace {

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

// True as soon as one character is a control character, and false for empty text, which is why the
// caller tests for that separately.
bool isControlCharacters(const QString &text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

}

std::optional<KeyStroke> KeyStroke::from(const QKeyEvent &event) {
    const int key = event.key();
    if (isModifierKey(key))
        return std::nullopt;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    KeyStroke stroke;
    // The keypad bit is passed along because Qt reports the same key value for a digit on the
    // keypad and in the main row.
    stroke.keyCode = VirtualKeyTable::keyCode(key, modifiers & Qt::KeypadModifier);
    stroke.modifierFlags = VirtualKeyTable::modifierFlags(modifiers);
    stroke.characters = event.text();
    const bool printable = key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde;
    // Ctrl+C may arrive as the character 0x03 and becomes "c", or "C" with Shift. Readable text
    // from Qt is kept.
    if (printable && (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        && (stroke.characters.isEmpty() || isControlCharacters(stroke.characters))) {
        // Between Key_Space and Key_AsciiTilde, Qt's key values equal the ASCII codes, so the key
        // converts directly to a character.
        const QChar character(key);
        stroke.characters = (modifiers & Qt::ShiftModifier) ? character.toUpper() : character.toLower();
    }
    return stroke;
}
