/*
 * Installs itself as an event filter on an object and calls back on events of one type.
 */
#include "app/Helpers/EventHook.h"

EventHook::EventHook(QObject *watched, QEvent::Type type, std::function<void()> callback, QObject *owner)
    : QObject(owner ? owner : watched), m_watched(watched), m_type(type), m_callback(std::move(callback)) {
    watched->installEventFilter(this);
}

bool EventHook::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watched && event->type() == m_type)
        m_callback();
    // The event still goes on to the watched object.
    return false;
}
