/*
 * Switches menu items on and off to match a fresh MenuContext. Three triggers lead to
 * revalidate(): a change of focus, a change in a followed selection and a key press that may be a
 * shortcut. It also hooks each menu it finds, so that a menu validates itself again when it opens.
 */
#include "app/MenuValidation.h"

#include "app/EditorMenuRules.h"
#include "app/EditorViewController.h"
#include "app/MenuContext.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Items the rules do not claim keep the enabled state they have. Submenus are not entered;
// revalidate() finds them as menus of their own.
void validateIn(const QMenu &menu, const MenuContext &context) {
    for (QAction *item : menu.actions()) {
        if (!item->isSeparator() && EditorMenuRules::validates(menu.objectName(), item->objectName()))
            item->setEnabled(EditorViewController::validateMenuItem(item, context));
    }
}

// Keys that may be a shortcut: plain typing needs no validation.
bool mayBeShortcut(const QKeyEvent &event) {
    // Shift alone does not count: Shift+A is typing and passes by, while Ctrl+C and a bare F5
    // validate.
    return (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
           (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F35);
}

} // namespace

MenuValidation::MenuValidation(QWidget *root) : QObject(root), m_root(root) {
    revalidate();
    connect(qApp, &QApplication::focusChanged, this, &MenuValidation::revalidate);
    // Shortcuts are looked up after this event reaches the focused widget.
    qApp->installEventFilter(this);
}

MenuValidation::~MenuValidation() {
    qApp->removeEventFilter(this);
}

void MenuValidation::followSelection(QItemSelectionModel *selection) {
    if (selection)
        connect(selection, &QItemSelectionModel::selectionChanged, this, &MenuValidation::revalidate);
}

// The root is held weakly, so a call after its destruction does nothing.
void MenuValidation::revalidate() {
    if (!m_root)
        return;
    // One context serves every menu of this pass, so their items agree with each other and the
    // windows are read once.
    const MenuContext context = MenuContext::current();
    QList<QMenu *> menus = m_root->findChildren<QMenu *>();
    // findChildren() leaves out the object it starts from, so a root that is itself a menu is
    // added by hand.
    if (auto *menu = qobject_cast<QMenu *>(m_root.data()))
        menus.prepend(menu);
    for (QMenu *menu : std::as_const(menus)) {
        watch(menu);
        validateIn(*menu, context);
    }
}

void MenuValidation::validate(const QMenu &menu) {
    validateIn(menu, MenuContext::current());
}

void MenuValidation::watch(QMenu *menu) {
    // The mark stays on the menu, so repeated passes do not connect it again and again.
    if (menu->property("validated").toBool())
        return;
    menu->setProperty("validated", true);
    connect(menu, &QMenu::aboutToShow, this, [menu] { validate(*menu); });
}

bool MenuValidation::eventFilter(QObject *watched, QEvent *event) {
    // The event climbs from the focused object through its parents: validate at its first stop.
    if (event->type() == QEvent::ShortcutOverride && watched == QGuiApplication::focusObject() &&
        mayBeShortcut(*static_cast<const QKeyEvent *>(event)))
        revalidate();
    // The base class answers false, so the key press goes on to its widget.
    return QObject::eventFilter(watched, event);
}
