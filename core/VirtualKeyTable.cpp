/*
 * Translates between stored key codes, Qt keys and X key symbols, and between the stored modifier
 * bits and those of Qt and X. One constant table holds the key data, and two hashes built from it
 * on first use serve the lookups: one by Qt key and keypad side, the other by code. The alias list
 * feeds only the first hash, so several Qt keys can lead to one code while a code leads back to a
 * single Qt key. The modifier functions use no table and map four bits one by one.
 */
#include "core/VirtualKeyTable.h"

#include "core/GlobalShortcut.h"

#include <QHash>

namespace {

// The keypad flag separates rows with the same qtKey, such as Key_1 at code 18 and at code 83.
// Each pair of qtKey and keypad, and each keyCode, must stay unique, or a later row would replace
// an earlier one in the hashes.
struct Entry {
    quint16 keyCode;
    int qtKey;
    bool keypad;
    quint32 keysym;
};

// Key codes of the ANSI layout. X key symbols as in the X protocol's keysym table.
constexpr Entry entries[] = {
    {0, Qt::Key_A, false, 0x61},         {1, Qt::Key_S, false, 0x73},        {2, Qt::Key_D, false, 0x64},
    {3, Qt::Key_F, false, 0x66},         {4, Qt::Key_H, false, 0x68},        {5, Qt::Key_G, false, 0x67},
    {6, Qt::Key_Z, false, 0x7a},         {7, Qt::Key_X, false, 0x78},        {8, Qt::Key_C, false, 0x63},
    {9, Qt::Key_V, false, 0x76},         {11, Qt::Key_B, false, 0x62},       {12, Qt::Key_Q, false, 0x71},
    {13, Qt::Key_W, false, 0x77},        {14, Qt::Key_E, false, 0x65},       {15, Qt::Key_R, false, 0x72},
    {16, Qt::Key_Y, false, 0x79},        {17, Qt::Key_T, false, 0x74},       {18, Qt::Key_1, false, 0x31},
    {19, Qt::Key_2, false, 0x32},        {20, Qt::Key_3, false, 0x33},       {21, Qt::Key_4, false, 0x34},
    {22, Qt::Key_6, false, 0x36},        {23, Qt::Key_5, false, 0x35},       {24, Qt::Key_Equal, false, 0x3d},
    {25, Qt::Key_9, false, 0x39},        {26, Qt::Key_7, false, 0x37},       {27, Qt::Key_Minus, false, 0x2d},
    {28, Qt::Key_8, false, 0x38},        {29, Qt::Key_0, false, 0x30},       {30, Qt::Key_BracketRight, false, 0x5d},
    {31, Qt::Key_O, false, 0x6f},        {32, Qt::Key_U, false, 0x75},       {33, Qt::Key_BracketLeft, false, 0x5b},
    {34, Qt::Key_I, false, 0x69},        {35, Qt::Key_P, false, 0x70},       {36, Qt::Key_Return, false, 0xff0d},
    {37, Qt::Key_L, false, 0x6c},        {38, Qt::Key_J, false, 0x6a},       {39, Qt::Key_Apostrophe, false, 0x27},
    {40, Qt::Key_K, false, 0x6b},        {41, Qt::Key_Semicolon, false, 0x3b}, {42, Qt::Key_Backslash, false, 0x5c},
    {43, Qt::Key_Comma, false, 0x2c},    {44, Qt::Key_Slash, false, 0x2f},   {45, Qt::Key_N, false, 0x6e},
    {46, Qt::Key_M, false, 0x6d},        {47, Qt::Key_Period, false, 0x2e},  {48, Qt::Key_Tab, false, 0xff09},
    {49, Qt::Key_Space, false, 0x20},    {50, Qt::Key_QuoteLeft, false, 0x60}, {51, Qt::Key_Backspace, false, 0xff08},
    {53, Qt::Key_Escape, false, 0xff1b}, {65, Qt::Key_Period, true, 0xffae}, {67, Qt::Key_Asterisk, true, 0xffaa},
    {69, Qt::Key_Plus, true, 0xffab},    {71, Qt::Key_Clear, true, 0xff0b},  {75, Qt::Key_Slash, true, 0xffaf},
    {76, Qt::Key_Enter, true, 0xff8d},   {78, Qt::Key_Minus, true, 0xffad}, {81, Qt::Key_Equal, true, 0xffbd},
    {82, Qt::Key_0, true, 0xffb0},       {83, Qt::Key_1, true, 0xffb1},      {84, Qt::Key_2, true, 0xffb2},
    {85, Qt::Key_3, true, 0xffb3},       {86, Qt::Key_4, true, 0xffb4},      {87, Qt::Key_5, true, 0xffb5},
    {88, Qt::Key_6, true, 0xffb6},       {89, Qt::Key_7, true, 0xffb7},      {91, Qt::Key_8, true, 0xffb8},
    {92, Qt::Key_9, true, 0xffb9},       {96, Qt::Key_F5, false, 0xffc2},    {97, Qt::Key_F6, false, 0xffc3},
    {98, Qt::Key_F7, false, 0xffc4},     {99, Qt::Key_F3, false, 0xffc0},    {100, Qt::Key_F8, false, 0xffc5},
    {101, Qt::Key_F9, false, 0xffc6},    {103, Qt::Key_F11, false, 0xffc8},  {105, Qt::Key_F13, false, 0xffca},
    {106, Qt::Key_F16, false, 0xffcd},   {107, Qt::Key_F14, false, 0xffcb},  {109, Qt::Key_F10, false, 0xffc7},
    {111, Qt::Key_F12, false, 0xffc9},   {113, Qt::Key_F15, false, 0xffcc},  {114, Qt::Key_Insert, false, 0xff63},
    {115, Qt::Key_Home, false, 0xff50},  {116, Qt::Key_PageUp, false, 0xff55}, {117, Qt::Key_Delete, false, 0xffff},
    {118, Qt::Key_F4, false, 0xffc1},    {119, Qt::Key_End, false, 0xff57},  {120, Qt::Key_F2, false, 0xffbf},
    {121, Qt::Key_PageDown, false, 0xff56}, {122, Qt::Key_F1, false, 0xffbe}, {123, Qt::Key_Left, false, 0xff51},
    {124, Qt::Key_Right, false, 0xff53}, {125, Qt::Key_Down, false, 0xff54}, {126, Qt::Key_Up, false, 0xff52},
};

// Keys that reach Qt under another name: the shifted characters of the US layout name the key
// that makes them, Shift+Tab arrives as Backtab, and the PC Help key sits where Insert is.
constexpr std::pair<int, quint16> aliases[] = {
    {Qt::Key_AsciiTilde, 50}, {Qt::Key_Exclam, 18},     {Qt::Key_At, 19},          {Qt::Key_NumberSign, 20},
    {Qt::Key_Dollar, 21},     {Qt::Key_Percent, 23},    {Qt::Key_AsciiCircum, 22}, {Qt::Key_Ampersand, 26},
    {Qt::Key_Asterisk, 28},   {Qt::Key_ParenLeft, 25},  {Qt::Key_ParenRight, 29},  {Qt::Key_Underscore, 27},
    {Qt::Key_Plus, 24},       {Qt::Key_BraceLeft, 33},  {Qt::Key_BraceRight, 30},  {Qt::Key_Bar, 42},
    {Qt::Key_Colon, 41},      {Qt::Key_QuoteDbl, 39},   {Qt::Key_Less, 43},        {Qt::Key_Greater, 47},
    {Qt::Key_Question, 44},   {Qt::Key_Backtab, 48},    {Qt::Key_Help, 114},
};

// Packs both values into one hash key: the Qt key moves up one bit and bit 0 holds the side. Key_A
// is 0x41, so it becomes 0x82 for the main block and 0x83 for the keypad.
quint32 lookupKey(int qtKey, bool keypad) {
    return (static_cast<quint32>(qtKey) << 1) | (keypad ? 1u : 0u);
}

// The local static is built once, at the first call, and C++ makes that initialisation
// thread-safe. Aliases go in last and under the main block, so an alias would replace a main-block
// row with the same key. No such clash exists: Key_Asterisk, for example, has a row only on the
// keypad, so it gives 67 there and 28 as an alias.
const QHash<quint32, quint16> &codesByKey() {
    static const QHash<quint32, quint16> table = [] {
        QHash<quint32, quint16> codes;
        for (const Entry &entry : entries)
            codes.insert(lookupKey(entry.qtKey, entry.keypad), entry.keyCode);
        for (const auto &[qtKey, code] : aliases)
            codes.insert(lookupKey(qtKey, false), code);
        return codes;
    }();
    return table;
}

// The pointers stay valid because they refer to the constant array, which lives as long as the
// program. Aliases are left out, so code 18 gives Key_1 and not Key_Exclam.
const QHash<quint64, const Entry *> &entriesByCode() {
    static const QHash<quint64, const Entry *> table = [] {
        QHash<quint64, const Entry *> byCode;
        for (const Entry &entry : entries)
            byCode.insert(entry.keyCode, &entry);
        return byCode;
    }();
    return table;
}


// X modifier masks.
constexpr quint16 shiftMask = 1 << 0;
constexpr quint16 controlMask = 1 << 2;
// Mod1 and Mod4 are the usual places for Alt and Super; X itself leaves their meaning to the
// keyboard mapping.
constexpr quint16 mod1Mask = 1 << 3;
constexpr quint16 mod4Mask = 1 << 6;

}

namespace VirtualKeyTable {

std::optional<quint16> keyCode(int qtKey, bool keypad) {
    const auto &codes = codesByKey();
    // A keypad key without Num Lock arrives as its navigation key; the main block's code holds.
    for (const bool side : {keypad, !keypad}) {
        // The requested side goes first, which keeps twins apart: Key_1 gives 83 with the keypad
        // flag and 18 without it. The other side is a fallback: Key_Home with the flag gives 115,
        // and Key_Enter without it gives 76.
        const auto found = codes.constFind(lookupKey(qtKey, side));
        if (found != codes.constEnd())
            return *found;
    }
    return std::nullopt;
}

std::optional<QKeyCombination> qtKey(quint64 keyCode) {
    // A missing code yields a null pointer, and the test is on that pointer because code 0 is a
    // valid key. The 64-bit code is looked up unshortened: cut to 16 bits, 65536 would wrongly
    // match code 0.
    const Entry *entry = entriesByCode().value(keyCode);
    if (!entry)
        return std::nullopt;
    return QKeyCombination(entry->keypad ? Qt::KeypadModifier : Qt::NoModifier, Qt::Key(entry->qtKey));
}

// Keypad keys keep symbols of their own: code 83 gives 0xffb1, while code 18 gives 0x31.
std::optional<quint32> keysym(quint64 keyCode) {
    const Entry *entry = entriesByCode().value(keyCode);
    if (!entry)
        return std::nullopt;
    return entry->keysym;
}

// Qt's Control becomes command and Qt's Meta becomes control, so the names cross over. Ctrl+Shift
// gives command and shift. Other modifiers, such as KeypadModifier, are dropped.
quint64 modifierFlags(Qt::KeyboardModifiers modifiers) {
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ModifierFlags::shift;
    if (modifiers & Qt::MetaModifier)
        flags |= ModifierFlags::control;
    if (modifiers & Qt::AltModifier)
        flags |= ModifierFlags::option;
    if (modifiers & Qt::ControlModifier)
        flags |= ModifierFlags::command;
    return flags;
}

// Mirrors modifierFlags() pair by pair, so the two must change together. Bits outside the four are
// ignored.
Qt::KeyboardModifiers qtModifiers(quint64 modifierFlags) {
    Qt::KeyboardModifiers modifiers;
    if (modifierFlags & ModifierFlags::shift)
        modifiers |= Qt::ShiftModifier;
    if (modifierFlags & ModifierFlags::control)
        modifiers |= Qt::MetaModifier;
    if (modifierFlags & ModifierFlags::option)
        modifiers |= Qt::AltModifier;
    if (modifierFlags & ModifierFlags::command)
        modifiers |= Qt::ControlModifier;
    return modifiers;
}

// Command with shift gives 4 + 1 = 5, and control alone gives 64. Lock modifiers are not part of
// the result, so a caller that grabs keys has to allow for them itself.
quint16 x11ModifierMask(quint64 modifierFlags) {
    quint16 mask = 0;
    if (modifierFlags & ModifierFlags::shift)
        mask |= shiftMask;
    if (modifierFlags & ModifierFlags::command)
        mask |= controlMask;
    if (modifierFlags & ModifierFlags::option)
        mask |= mod1Mask;
    if (modifierFlags & ModifierFlags::control)
        mask |= mod4Mask;
    return mask;
}

}
