// Whether a menu item an editor answers for is enabled, and how it looks now.
#include "app/EditorViewController.h"

#include "app/EditorMenuRules.h"
#include "app/Helpers/TitleBarIcons.h"
#include "app/MainWindowHost.h"
#include "app/MenuContext.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>

namespace {

// The menu the item is listed in; a submenu's own item belongs to the menu that lists it.
const QMenu *menuOf(const QAction &item) {
    for (const QObject *owner : item.associatedObjects()) {
        if (const auto *menu = qobject_cast<const QMenu *>(owner); menu && menu->menuAction() != &item)
            return menu;
    }
    return nullptr;
}

void apply(QAction &item, const EditorMenuRules::Verdict &verdict) {
    if (verdict.checked) {
        item.setCheckable(true);
        item.setChecked(*verdict.checked);
    }
    if (verdict.title && item.text() != *verdict.title)
        item.setText(*verdict.title);
    // Named icons are remembered, so an unchanged one is not set again at every validation.
    if (verdict.icon && item.property("iconName").toString() != *verdict.icon) {
        item.setProperty("iconName", *verdict.icon);
        item.setIcon(verdict.icon->isEmpty()
                         ? QIcon()
                         : TitleBarIcons::symbol(*verdict.icon, QGuiApplication::palette().color(QPalette::WindowText)));
    }
    if (verdict.modifiers && !item.shortcut().isEmpty()) {
        const QKeyCombination combination = item.shortcut()[0];
        if (combination.keyboardModifiers() != *verdict.modifiers)
            item.setShortcut(QKeySequence(QKeyCombination(*verdict.modifiers, combination.key())));
    }
}

} // namespace

bool EditorViewController::validateMenuItem(QAction *item) {
    return validateMenuItem(item, MenuContext::current());
}

bool EditorViewController::validateMenuItem(QAction *item, const MenuContext &context) {
    if (!item)
        return false;
    const QMenu *menu = menuOf(*item);
    const QString menuId = menu ? menu->objectName() : QString();
    const EditorMenuRules::Verdict verdict =
        EditorMenuRules::decide(menuId, item->objectName(), item->property("tag").toInt(), context);
    MainWindowHost *main = mainViewController();
    switch (verdict.delegate) {
    case EditorMenuRules::Delegate::fileMenu: return main && main->processFileMenuItems(item, menuId, context);
    case EditorMenuRules::Delegate::shareMenu: return main && main->processShareMenuItems(item, menuId, context);
    case EditorMenuRules::Delegate::libraryMenu: return main && main->processLibraryMenuItems(item, menuId, context);
    case EditorMenuRules::Delegate::none: break;
    }
    apply(*item, verdict);
    return verdict.enabled;
}
