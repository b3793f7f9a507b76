// The main window's own menus: each item is enabled and titled by its rule over what is selected
// and focused now.
#include "app/ViewController.h"

#include "app/MainMenuRules.h"

#include <QAction>
#include <QMenu>

namespace {

QString ownMenuId(const QAction &item) {
    for (const QObject *owner : item.associatedObjects()) {
        // A submenu's own item belongs to the menu that lists it.
        if (const auto *menu = qobject_cast<const QMenu *>(owner); menu && menu->menuAction() != &item)
            return menu->objectName();
    }
    return {};
}

bool apply(QAction *item, const MainMenuRules::Verdict &verdict) {
    if (verdict.title) {
        // A plain "&" in a title is no mnemonic.
        QString shown = *verdict.title;
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (item->text() != shown)
            item->setText(shown);
    }
    return verdict.enabled;
}

} // namespace

bool ViewController::processFileMenuItems(QAction *item, const QString &menuId, const MenuContext &context) {
    return item && apply(item, MainMenuRules::file(menuId, item->objectName(), ownMenuId(*item), context));
}

bool ViewController::processShareMenuItems(QAction *item, const QString &menuId, const MenuContext &context) {
    return item && apply(item, MainMenuRules::share(menuId, item->objectName(), context));
}

bool ViewController::processLibraryMenuItems(QAction *item, const QString &menuId, const MenuContext &context) {
    return item && apply(item, MainMenuRules::library(menuId, item->objectName(), context));
}

void ViewController::validateFolderMenu(QMenu &menu) {
    const QString menuId = menu.objectName();
    // Read once for the whole menu: it asks the disk about repositories.
    const MenuContext context = MenuContext::current();
    for (QAction *item : menu.actions()) {
        if (!item->isSeparator())
            item->setEnabled(processLibraryMenuItems(item, menuId, context));
    }
}
