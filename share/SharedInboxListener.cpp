/*
 * Subscribes a slot to the inbox's D-Bus signal and passes each announcement on to the callback
 * given at construction.
 */
#include "share/SharedInboxListener.h"

#include "share/SharedInbox.h"

SharedInboxListener::SharedInboxListener(const QDBusConnection &bus, std::function<void()> onEnqueue, QObject *parent)
    : SharedInboxListener(std::move(onEnqueue), parent) {
    listen(bus);
}

SharedInboxListener::SharedInboxListener(std::function<void()> onEnqueue, QObject *parent)
    : QObject(parent), m_onEnqueue(std::move(onEnqueue)) {}

bool SharedInboxListener::listen(const QDBusConnection &bus) {
    if (m_listening)
        return true;
    QDBusConnection connection = bus;
    // The empty service and path match any sender and object. A failed attempt leaves m_listening
    // false, so a later listen() tries again.
    m_listening = connection.isConnected() &&
                  connection.connect(QString(), QString(), SharedInbox::dbusInterface, SharedInbox::dbusMember, this,
                                     SLOT(didEnqueue()));
    return m_listening;
}

void SharedInboxListener::didEnqueue() {
    if (m_onEnqueue)
        m_onEnqueue();
}
