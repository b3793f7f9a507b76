#pragma once

#include "app/MenuContext.h"

#include <QString>
#include <Qt>

#include <optional>

// How the items of the menus that an editor answers for look now: enabled, checked, titled,
// with which icon and shortcut modifiers. Pure: everything comes from the context.
class EditorMenuRules {
public:
    // Menus whose items the main window controller's own rules decide.
    enum class Delegate { none, fileMenu, shareMenu, libraryMenu };

    struct Verdict {
        bool enabled = true;
        // Unset fields leave the item as it is.
        std::optional<bool> checked;
        std::optional<QString> title;
        // A theme icon name; empty for no icon.
        std::optional<QString> icon;
        std::optional<Qt::KeyboardModifiers> modifiers;
        Delegate delegate = Delegate::none;
    };

    static inline const QString sortMenu = QStringLiteral("viewSortBy");

    // Whether an item belongs to an editor's rules at all: every item of their menus, and of the
    // application menu only "Empty Bin"; the others keep the states their owners give them.
    static bool validates(const QString &menuId, const QString &itemId);
    // `menuId` is empty for an item outside a menu or in a menu without identifier; `tag`
    // numbers the items of the sort and sidebar menus.
    static Verdict decide(const QString &menuId, const QString &itemId, int tag, const MenuContext &context);
};
