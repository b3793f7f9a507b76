/*
 * Keeps the global shortcuts, the lock flags, the password hint, the recent searches and the
 * default language. A shortcut is spread over two entries, a key code and a modifier, and its
 * getter and setter must name the same pair. Recent searches bypass the helpers and are stored as
 * a JSON array that is checked again on reading. The language comes from the saved number or,
 * without one, from the locale.
 */
#include "core/UserDefaultsManagement.h"

#include "core/Business/LanguageType.h"
#include "platform/KeyValueStore.h"

#include <QJsonArray>
#include <QLocale>

// Shortcuts, security, search and language.

#define QUIRNEL_FLAG(getter, setter, key, defaultValue)                                                               \
    bool UserDefaultsManagement::getter() { return flag(QStringLiteral(key), defaultValue); }                          \
    void UserDefaultsManagement::setter(bool value) { setFlag(QStringLiteral(key), value); }

// The number at the end is passed on reading only and differs for each shortcut; the setter writes
// just the pair it is given.
std::optional<GlobalShortcut> UserDefaultsManagement::newNoteShortcut() {
    return shortcut(QStringLiteral("newNoteKeyCode"), QStringLiteral("newNoteKeyModifier"), 45);
}
void UserDefaultsManagement::setNewNoteShortcut(const std::optional<GlobalShortcut> &value) {
    setShortcut(QStringLiteral("newNoteKeyCode"), QStringLiteral("newNoteKeyModifier"), value);
}

std::optional<GlobalShortcut> UserDefaultsManagement::searchNoteShortcut() {
    return shortcut(QStringLiteral("searchNoteKeyCode"), QStringLiteral("searchNoteKeyModifier"), 37);
}
void UserDefaultsManagement::setSearchNoteShortcut(const std::optional<GlobalShortcut> &value) {
    setShortcut(QStringLiteral("searchNoteKeyCode"), QStringLiteral("searchNoteKeyModifier"), value);
}

// The quick note's key-code key has no "Code" in its name.
std::optional<GlobalShortcut> UserDefaultsManagement::quickNoteShortcut() {
    return shortcut(QStringLiteral("quickNoteKey"), QStringLiteral("quickNoteKeyModifier"), 31);
}
// Has to name "quickNoteKey" exactly as the getter does. Adding "Code" to match the other
// shortcuts would cut off those already saved.
void UserDefaultsManagement::setQuickNoteShortcut(const std::optional<GlobalShortcut> &value) {
    setShortcut(QStringLiteral("quickNoteKey"), QStringLiteral("quickNoteKeyModifier"), value);
}

std::optional<GlobalShortcut> UserDefaultsManagement::activateShortcut() {
    return shortcut(QStringLiteral("activateKeyCode"), QStringLiteral("activateKeyModifier"), 40);
}
void UserDefaultsManagement::setActivateShortcut(const std::optional<GlobalShortcut> &value) {
    setShortcut(QStringLiteral("activateKeyCode"), QStringLiteral("activateKeyModifier"), value);
}

// All three lock flags default to true, so locking is on until someone turns it off. The last is
// stored as "lockAfterUserSwitch", not under its method name.
QUIRNEL_FLAG(lockOnSleep, setLockOnSleep, "lockOnSleep", true)
QUIRNEL_FLAG(lockOnScreenActivated, setLockOnScreenActivated, "lockOnScreenActivated", true)
QUIRNEL_FLAG(lockOnUserSwitch, setLockOnUserSwitch, "lockAfterUserSwitch", true)

bool UserDefaultsManagement::allowTouchID() {
    // The answer is fixed and does not depend on the entry that setAllowTouchID() writes.
    return false;
}
void UserDefaultsManagement::setAllowTouchID(bool value) {
    setFlag(QStringLiteral("allowTouchID"), value);
}

// Without a hint this is an empty string, so callers test isEmpty() and not an optional.
QString UserDefaultsManagement::masterPasswordHint() {
    return text(QStringLiteral("masterPasswordHint"), QString());
}
void UserDefaultsManagement::setMasterPasswordHint(const QString &value) {
    setText(QStringLiteral("masterPasswordHint"), value);
}

// The list is taken whole or not at all: ["a", "b"] gives two searches, while ["a", 3] gives no
// value, not just "a". An empty array gives an empty list, which is different from no value.
std::optional<QStringList> UserDefaultsManagement::recentSearches() {
    const auto value = shared().value(QStringLiteral("recentSearches"));
    if (!value || !value->isArray())
        return std::nullopt;
    QStringList searches;
    for (const QJsonValue &element : value->toArray()) {
        if (!element.isString())
            return std::nullopt;
        searches.append(element.toString());
    }
    return searches;
}
// No value removes the entry, while an empty list is stored as an empty array, so the getter can
// still tell the two apart.
void UserDefaultsManagement::setRecentSearches(const std::optional<QStringList> &value) {
    if (value)
        shared().setValue(QStringLiteral("recentSearches"), QJsonArray::fromStringList(*value));
    else
        shared().remove(QStringLiteral("recentSearches"));
}

QUIRNEL_FLAG(shouldFocusSearchOnESCKeyDown, setShouldFocusSearchOnESCKeyDown, "shouldFocusSearchOnESCKeyDown", true)
QUIRNEL_FLAG(textMatchAutoSelection, setTextMatchAutoSelection, "textMatchAutoSelection", false)

int UserDefaultsManagement::defaultLanguage() {
    // A saved number wins over the locale, even when it is 0.
    if (const auto stored = optionalWholeNumber(QStringLiteral("defaultLanguage")))
        return *stored;
    // The language found from here on is not saved, so it goes on following the locale until
    // setDefaultLanguage() is called.
    const QLocale::Language language = QLocale().language();
    // These two name no real language; a program started with LANG=C gets the second. They end in
    // 0 without a lookup by code.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return 0;
    // The code holds the language without the country: Brazilian and European Portuguese both give
    // "pt".
    return languageTypeWithCode(QLocale::languageToCode(language));
}
void UserDefaultsManagement::setDefaultLanguage(int value) {
    setWholeNumber(QStringLiteral("defaultLanguage"), value);
}
