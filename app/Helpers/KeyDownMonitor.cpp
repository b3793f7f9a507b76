#include "app/Helpers/KeyDownMonitor.h"

#include "core/KeyStroke.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeyDownMonitor::KeyDownMonitor(Handler handler, QObject *parent) : QObject(parent), m_handler(std::move(handler)) {}

namespace {

// Key events reach the filter once for the window and once for each widget they propagate
// through; only the first widget that gets them counts.
bool isKeyTarget(QObject *watched) {
    if (!watched->isWidgetType())
        return false;
    const QWidget *focus = QApplication::focusWidget();
    return focus ? watched == focus : static_cast<QWidget *>(watched)->isWindow();
}

}

bool KeyDownMonitor::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyRelease) {
        // A key whose shortcut fired never arrives as a press.
        if (isKeyTarget(watched))
            m_pending.reset();
        return false;
    }
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !isKeyTarget(watched))
        return false;
    // An open pop-up (a menu, the editor's completion list) takes its keys first: Escape closes
    // it and nothing else.
    if (QApplication::activePopupWidget())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);

    if (type == QEvent::KeyPress && m_pending && m_pending->key == key->key()
        && m_pending->modifiers == key->modifiers()) {
        const bool passOn = std::exchange(m_pending, std::nullopt)->passOn;
        return !passOn;
    }
    const std::optional<KeyStroke> stroke = KeyStroke::from(*key);
    if (!stroke)
        return false;
    const bool passOn = m_handler(*stroke);
    if (type == QEvent::ShortcutOverride) {
        m_pending = Decision{key->key(), key->modifiers(), passOn};
        if (!passOn) {
            // Accepted, the override keeps the menus out; the press then comes and is dropped.
            key->accept();
            return true;
        }
        return false;
    }
    return !passOn;
}
