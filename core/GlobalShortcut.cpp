/*
 * Turns a stored hot key into text in two styles: symbols without separators, and words joined by
 * "+". Both test the four modifier bits one by one in a fixed order, ignore other bits, and put
 * the key last. The symbol style takes key names from the table here, the desktop style asks
 * VirtualKeyTable and Qt. Both fall back to "Key " and the number, so a code without a name still
 * gives readable text.
 */
#include "core/GlobalShortcut.h"

#include "core/VirtualKeyTable.h"

#include <QHash>
#include <QKeySequence>

namespace {

// The keys of the ANSI layout by virtual key code.
const QHash<quint64, QString> &keyNames() {
    // Built on the first call and shared afterwards; C++ makes this initialisation safe across
    // threads. Several codes share a name, such as 28 and 91 for "8", so a name cannot be turned
    // back into one code.
    static const QHash<quint64, QString> names = [] {
        QHash<quint64, QString> table;
        // insert() replaces, so a code added twice would keep its later name.
        const auto add = [&](quint64 code, QString name) { table.insert(code, std::move(name)); };
        // Letters, digits and punctuation by their character.
        const std::pair<quint64, const char *> plain[] = {
            {0, "A"}, {1, "S"}, {2, "D"}, {3, "F"}, {4, "H"}, {5, "G"}, {6, "Z"}, {7, "X"},
            {8, "C"}, {9, "V"}, {11, "B"}, {12, "Q"}, {13, "W"}, {14, "E"}, {15, "R"}, {16, "Y"},
            {17, "T"}, {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"}, {24, "="},
            {25, "9"}, {26, "7"}, {28, "8"}, {29, "0"}, {30, "]"}, {31, "O"}, {32, "U"}, {33, "["},
            {34, "I"}, {35, "P"}, {37, "L"}, {38, "J"}, {39, "'"}, {40, "K"}, {41, ";"}, {42, "\\"},
            {43, ","}, {44, "/"}, {45, "N"}, {46, "M"}, {47, "."}, {50, "`"}, {65, "."}, {67, "*"},
            {69, "+"}, {75, "/"}, {81, "="},
        };
        for (const auto &[code, name] : plain)
            add(code, QString::fromLatin1(name));
        // This is the Unicode minus sign, not the ASCII hyphen, so comparing the name with "-"
        // fails.
        const QString minus(QChar(0x2212));
        add(27, minus);
        add(78, minus);
        add(36, QString(QChar(0x21A9)));
        add(48, QString(QChar(0x21E5)));
        add(49, QStringLiteral("Space"));
        add(51, QString(QChar(0x232B)));
        add(53, QString(QChar(0x238B)));
        add(71, QStringLiteral("Clear"));
        add(76, QString(QChar(0x2324)));
        // Keypad digits: 82 to 89 are 0 to 7, then 91 and 92 are 8 and 9.
        for (int digit = 0; digit <= 7; ++digit)
            add(82 + digit, QString::number(digit));
        add(91, QStringLiteral("8"));
        add(92, QStringLiteral("9"));
        // The codes follow no order, so each is paired with its number: 122 gives "F1", 120 gives
        // "F2" and 99 gives "F3".
        const std::pair<quint64, int> functionKeys[] = {{122, 1},  {120, 2},  {99, 3},   {118, 4},
                                                        {96, 5},   {97, 6},   {98, 7},   {100, 8},
                                                        {101, 9},  {109, 10}, {103, 11}, {111, 12},
                                                        {105, 13}, {107, 14}, {113, 15}, {106, 16}};
        for (const auto &[code, number] : functionKeys)
            add(code, QStringLiteral("F") + QString::number(number));
        add(114, QStringLiteral("Help"));
        add(115, QString(QChar(0x2196)));
        add(116, QString(QChar(0x21DE)));
        add(117, QString(QChar(0x2326)));
        add(119, QString(QChar(0x2198)));
        add(121, QString(QChar(0x21DF)));
        // The codes run left, right, down, up, while the Unicode arrows run left, up, right, down.
        add(123, QString(QChar(0x2190)));
        add(124, QString(QChar(0x2192)));
        add(125, QString(QChar(0x2193)));
        add(126, QString(QChar(0x2191)));
        return table;
    }();
    return names;
}

}

QString GlobalShortcut::keyName(quint64 keyCode) {
    // A code that is not in the table yields an empty string, which displayString() takes as the
    // sign to show the number.
    return keyNames().value(keyCode);
}

// Flags 0x120000 with code 45 set the Shift and Command bits and give "⇧⌘N", whatever order the
// keys were pressed in.
QString GlobalShortcut::displayString() const {
    QString text;
    if (modifierFlags & ModifierFlags::control)
        text += QChar(0x2303);
    if (modifierFlags & ModifierFlags::option)
        text += QChar(0x2325);
    if (modifierFlags & ModifierFlags::shift)
        text += QChar(0x21E7);
    if (modifierFlags & ModifierFlags::command)
        text += QChar(0x2318);
    const QString name = keyName(keyCode);
    // Code 10 is not in the table, for example, and reads "Key 10".
    return text + (name.isEmpty() ? QStringLiteral("Key ") + QString::number(keyCode) : name);
}

QString GlobalShortcut::desktopDisplayString() const {
    QString text;
    // An array rather than a map, because its order is the order of the output: flags 0x120000
    // give "Ctrl+Shift+".
    const std::pair<quint64, const char *> modifiers[] = {{ModifierFlags::control, "Super"},
                                                          {ModifierFlags::command, "Ctrl"},
                                                          {ModifierFlags::option, "Alt"},
                                                          {ModifierFlags::shift, "Shift"}};
    for (const auto &[flag, name] : modifiers) {
        // The "+" can follow each modifier unconditionally, since a key name or "Key " and the
        // code comes after the last one.
        if (modifierFlags & flag)
            text += QString::fromLatin1(name) + u'+';
    }
    // Qt names the keys as the desktop does: "Return", "Esc", "PgUp", "Num+5".
    if (const std::optional<QKeyCombination> key = VirtualKeyTable::qtKey(keyCode))
        return text + QKeySequence(*key).toString(QKeySequence::PortableText);
    return text + QStringLiteral("Key ") + QString::number(keyCode);
}
