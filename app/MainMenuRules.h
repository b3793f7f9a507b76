#pragma once

#include "app/MenuContext.h"

#include <QString>

#include <optional>

// How the items of the File, Library and Share menus and of the two context menus look now.
// Pure: everything comes from the context. Items are known by their menu's identifier followed
// by a suffix ("fileMenu.rename", "popup.rename"); an unknown item is disabled and left alone.
class MainMenuRules {
public:
    struct Verdict {
        bool enabled = false;
        // Unset leaves the title as it is.
        std::optional<QString> title;
    };

    // The submenus whose every item is enabled as it stands.
    static inline const QString moveMenu = QStringLiteral("fileMenu.move");
    static inline const QString historyMenu = QStringLiteral("fileMenu.history");

    // `ownMenuId` is the identifier of the menu the item is listed in.
    static Verdict file(const QString &menuId, const QString &itemId, const QString &ownMenuId, const MenuContext &context);
    static Verdict library(const QString &menuId, const QString &itemId, const MenuContext &context);
    static Verdict share(const QString &menuId, const QString &itemId, const MenuContext &context);

    // Some note is encrypted by itself, not by lying in an encrypted folder.
    static bool hasEncrypted(const QList<std::shared_ptr<Note>> &notes);
};
