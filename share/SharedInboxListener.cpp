#include "share/SharedInboxListener.h"

#include "share/SharedInbox.h"

SharedInboxListener::SharedInboxListener(const QDBusConnection &bus, std::function<void()> onEnqueue, QObject *parent)
    : QObject(parent), m_bus(bus), m_onEnqueue(std::move(onEnqueue)) {
    m_listening = m_bus.isConnected() &&
                  m_bus.connect(QString(), QString(), SharedInbox::dbusInterface, SharedInbox::dbusMember, this,
                                SLOT(didEnqueue()));
}

void SharedInboxListener::didEnqueue() {
    if (m_onEnqueue)
        m_onEnqueue();
}
