/*
 * Pins down how a key code and a set of modifier bits are written for people, turned into X key
 * symbols and masks, and obtained from Qt key events. The tables use one numbering throughout,
 * with 45 for N and 0x20000, 0x40000, 0x80000 and 0x100000 as modifier bits, so a change to a code
 * or bit shows up in several tests. Names and key symbols must cover exactly the same codes.
 */
#include "core/GlobalShortcut.h"
#include "core/KeyStroke.h"
#include "core/VirtualKeyTable.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

// 0xe0000 is 0x40000 + 0x80000 + 0x20000, written as ⌃, ⌥ and ⇧ in that order whatever the size of
// the bits; adding 0x100000 puts ⌘ last, right before the key.
TEST(GlobalShortcut, DisplayStringPutsTheModifiersInTheirFixedOrderBeforeTheKeyName) {
    const struct {
        quint64 keyCode;
        quint64 flags;
        const char *expected;
    } cases[] = {
        {45, 0xe0000, "⌃⌥⇧N"},  // the four defaults
        {37, 0xe0000, "⌃⌥⇧L"},
        {31, 0xe0000, "⌃⌥⇧O"},
        {40, 0xe0000, "⌃⌥⇧K"},
        {49, 0x100000, "⌘Space"},
        {36, 0x40000, "⌃↩"},
        {10, 0x100000, "⌘Key 10"}, // a gap of the table
        {0, 0x1e0000, "⌃⌥⇧⌘A"},
        {27, 0, "−"},               // minus sign, not hyphen
        {78, 0x80000, "⌥−"},
        {42, 0, "\\"},
        {50, 0, "`"},
        {92, 0, "9"},
        {106, 0, "F16"},
        {117, 0x20000, "⇧⌦"},
        {126, 0, "↑"},
        {1u << 20, 0x01000000, "Key 1048576"}, // unknown bits are ignored
    };
    // The last row also guards the width of the code: 1 << 20 cut to 16 bits would be 0 and read
    // as "A".
    for (const auto &c : cases)
        EXPECT_EQ(GlobalShortcut(c.keyCode, c.flags).displayString(), QString::fromUtf8(c.expected))
            << c.keyCode << " " << c.flags;
}

// The order is Super, Ctrl, Alt, Shift. 0x1a0000 is 0x100000 + 0x80000 + 0x20000, hence
// Ctrl+Alt+Shift. Keypad keys carry "Num+", which keeps 78 apart from 27, while the symbol form
// writes the same minus sign for both.
TEST(GlobalShortcut, DesktopDisplayStringWritesTheModifiersAndKeysAsLinuxDesktopsDo) {
    const struct {
        quint64 keyCode;
        quint64 flags;
        const char *expected;
    } cases[] = {
        // The stored Control bit is the Super key here, Command is Ctrl and Option is Alt.
        {45, 0xe0000, "Super+Alt+Shift+N"}, // the four defaults
        {40, 0xe0000, "Super+Alt+Shift+K"},
        {45, 0x1a0000, "Ctrl+Alt+Shift+N"},
        {0, 0x1e0000, "Super+Ctrl+Alt+Shift+A"},
        {49, 0x100000, "Ctrl+Space"},
        {36, 0x40000, "Super+Return"},
        {76, 0, "Num+Enter"},
        {83, 0x80000, "Alt+Num+1"},
        {78, 0, "Num+-"},
        {27, 0x100000, "Ctrl+-"},
        {53, 0x80000, "Alt+Esc"},
        {51, 0, "Backspace"},
        {117, 0x20000, "Shift+Del"},
        {114, 0, "Ins"},
        {116, 0, "PgUp"},
        {123, 0x100000, "Ctrl+Left"},
        {126, 0, "Up"},
        {122, 0x40000, "Super+F1"},
        {42, 0, "\\"},
        {50, 0, "`"},
        {10, 0x100000, "Ctrl+Key 10"}, // a gap of the table
        {1u << 20, 0x01000000, "Key 1048576"}, // unknown bits are ignored
    };
    for (const auto &c : cases)
        EXPECT_EQ(GlobalShortcut(c.keyCode, c.flags).desktopDisplayString(), QString::fromUtf8(c.expected))
            << c.keyCode << " " << c.flags;
}

TEST(GlobalShortcut, NamesNinetySixKeysAndLeavesTheDocumentedGapsOut) {
    int named = 0;
    for (quint64 code = 0; code < 200; ++code)
        named += GlobalShortcut::keyName(code).isEmpty() ? 0 : 1;
    // The total and the list of gaps support each other: swapping one name for another keeps 96,
    // but naming a listed gap still fails below.
    EXPECT_EQ(named, 96);
    for (const quint64 gap : {10, 52, 54, 60, 64, 66, 68, 70, 72, 73, 74, 77, 79, 80, 90, 93, 95, 102, 104, 108, 110, 112, 127})
        EXPECT_TRUE(GlobalShortcut::keyName(gap).isEmpty()) << gap;
}

TEST(VirtualKeyTable, EveryNamedKeyHasAKeySymbolAndNoOtherDoes) {
    // Comparing the two booleans checks both directions, a name without a symbol and a symbol
    // without a name.
    for (quint64 code = 0; code < 200; ++code)
        EXPECT_EQ(VirtualKeyTable::keysym(code).has_value(), !GlobalShortcut::keyName(code).isEmpty()) << code;
    // An empty optional compares unequal to a number, so a missing symbol fails the check instead
    // of being dereferenced. Letters map to their lower-case symbol.
    EXPECT_EQ(VirtualKeyTable::keysym(45), 0x6eu);     // n
    EXPECT_EQ(VirtualKeyTable::keysym(36), 0xff0du);   // Return
    EXPECT_EQ(VirtualKeyTable::keysym(84), 0xffb2u);   // keypad 2
    EXPECT_EQ(VirtualKeyTable::keysym(122), 0xffbeu);  // F1
}

TEST(VirtualKeyTable, ModifiersMapCommandToCtrlOptionToAltAndControlToMeta) {
    EXPECT_EQ(VirtualKeyTable::modifierFlags(Qt::ControlModifier), 0x100000u);
    EXPECT_EQ(VirtualKeyTable::modifierFlags(Qt::AltModifier), 0x80000u);
    EXPECT_EQ(VirtualKeyTable::modifierFlags(Qt::MetaModifier), 0x40000u);
    // Keypad and group switch have no stored bit and are dropped, which leaves Shift's 0x20000.
    EXPECT_EQ(VirtualKeyTable::modifierFlags(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier), 0x20000u);
    // The way back: 0x1e0000 holds all four bits and must give all four Qt modifiers.
    EXPECT_EQ(VirtualKeyTable::qtModifiers(0x1e0000),
              Qt::ShiftModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier);
    // X: Shift, Control, Mod1 and Mod4.
    EXPECT_EQ(VirtualKeyTable::x11ModifierMask(0x20000), 0x01);
    EXPECT_EQ(VirtualKeyTable::x11ModifierMask(0x100000), 0x04);
    EXPECT_EQ(VirtualKeyTable::x11ModifierMask(0x80000), 0x08);
    EXPECT_EQ(VirtualKeyTable::x11ModifierMask(0x40000), 0x40);
    // Masks add up bit by bit: Shift 0x01, Option 0x08 and Control 0x40 make 0x49.
    EXPECT_EQ(VirtualKeyTable::x11ModifierMask(0xe0000), 0x49);
}

TEST(KeyStroke, ATableOfKeyEventsGivesTheirCodesFlagsAndCharacters) {
    // The keypad modifier picks the code but adds no flag: Key_1 with it is 83, and the flags stay
    // 0. Missing text is filled in from the key for letters and digits, as with Ctrl+F, while keys
    // such as Home or F1 keep an empty string.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
        std::optional<quint16> keyCode;
        quint64 flags;
        const char *characters;
    } cases[] = {
        {Qt::Key_N, Qt::NoModifier, "n", 45, 0, "n"},
        {Qt::Key_N, Qt::ShiftModifier | Qt::AltModifier, "N", 45, 0xa0000, "N"},
        {Qt::Key_F, Qt::ControlModifier, "\x06", 3, 0x100000, "f"}, // the control character reads as the letter
        {Qt::Key_F, Qt::ControlModifier, "", 3, 0x100000, "f"},
        {Qt::Key_3, Qt::MetaModifier, "", 20, 0x40000, "3"},
        {Qt::Key_Period, Qt::ControlModifier, ".", 47, 0x100000, "."},
        {Qt::Key_Exclam, Qt::ShiftModifier, "!", 18, 0x20000, "!"}, // the key that makes it on the US layout
        {Qt::Key_Backtab, Qt::ShiftModifier, "", 48, 0x20000, ""},
        {Qt::Key_Return, Qt::NoModifier, "\r", 36, 0, "\r"},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", 76, 0, "\r"},
        {Qt::Key_1, Qt::KeypadModifier, "1", 83, 0, "1"},
        {Qt::Key_Home, Qt::KeypadModifier, "", 115, 0, ""}, // keypad without Num Lock
        {Qt::Key_Escape, Qt::AltModifier, "\x1b", 53, 0x80000, "\x1b"},
        {Qt::Key_Left, Qt::NoModifier, "", 123, 0, ""},
        {Qt::Key_F1, Qt::NoModifier, "", 122, 0, ""},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", 51, 0, "\b"},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", 117, 0, "\x7f"},
        {0x0416, Qt::NoModifier, "ж", std::nullopt, 0, "ж"}, // no code, still text
        {Qt::Key_VolumeUp, Qt::NoModifier, "", std::nullopt, 0, ""},
    };
    for (const auto &c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
        const std::optional<KeyStroke> stroke = KeyStroke::from(event);
        // A key without a code still makes a stroke with an empty keyCode, so every row must yield
        // one before its fields are read.
        ASSERT_TRUE(stroke) << c.key;
        EXPECT_EQ(stroke->keyCode, c.keyCode) << c.key;
        EXPECT_EQ(stroke->modifierFlags, c.flags) << c.key;
        EXPECT_EQ(stroke->characters, QString::fromUtf8(c.characters)) << c.key;
    }
}

TEST(KeyStroke, AModifierKeyAloneIsNoStroke) {
    for (const int key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta, Qt::Key_Alt, Qt::Key_CapsLock, Qt::Key_Super_L}) {
        // The Shift modifier is set for every key, so the refusal has to come from the key itself
        // and not from the absence of modifiers.
        const QKeyEvent event(QEvent::KeyPress, key, Qt::ShiftModifier);
        EXPECT_FALSE(KeyStroke::from(event)) << key;
    }
}
