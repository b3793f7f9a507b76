/*
 * Ties each hot key role to its own setting, with one switch for reading and one for writing, so a
 * new role needs a case in both.
 */
#include "app/Extensions/HotKeyRole.h"

#include "core/UserDefaultsManagement.h"

std::optional<GlobalShortcut> storedShortcut(HotKeyRole role) {
    switch (role) {
    case HotKeyRole::newNote:
        return UserDefaultsManagement::newNoteShortcut();
    case HotKeyRole::search:
        return UserDefaultsManagement::searchNoteShortcut();
    case HotKeyRole::quickNote:
        return UserDefaultsManagement::quickNoteShortcut();
    case HotKeyRole::activate:
        return UserDefaultsManagement::activateShortcut();
    }
    // Reached just for a value outside the enumerators. Without a default label, the compiler can
    // warn about a role that has no case.
    return std::nullopt;
}

void storeShortcut(HotKeyRole role, const std::optional<GlobalShortcut> &shortcut) {
    switch (role) {
    case HotKeyRole::newNote:
        // An empty optional is passed on as it is, so clearing a shortcut takes the same path as
        // setting one.
        UserDefaultsManagement::setNewNoteShortcut(shortcut);
        break;
    case HotKeyRole::search:
        UserDefaultsManagement::setSearchNoteShortcut(shortcut);
        break;
    case HotKeyRole::quickNote:
        UserDefaultsManagement::setQuickNoteShortcut(shortcut);
        break;
    case HotKeyRole::activate:
        UserDefaultsManagement::setActivateShortcut(shortcut);
        break;
    }
}
