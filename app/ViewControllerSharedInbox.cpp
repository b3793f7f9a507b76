#include "app/ViewController.h"

#include "share/SharedInboxListener.h"

#include <QDBusConnection>
#include <QGuiApplication>

// The subscription waits for Qt's bus thread, so it is made off the main thread, before the
// first list is asked for; announcements count only from `observeSharedInbox()` on, whose own
// import takes every clip that came before.
void ViewController::subscribeToSharedInbox() {
    m_sharedInboxListener = std::make_unique<SharedInboxListener>([this] {
        if (m_sharedInboxObserved)
            importSharedClips();
    });
    m_stagesQueue.addOperation([listener = m_sharedInboxListener.get()] { listener->listen(QDBusConnection::sessionBus()); });
}

// Clips shared from other programs become notes of the default folder: at each announcement on
// the session bus, at each activation of the app (one may have come while nobody listened) and
// once now. Imports run off the main thread, one at a time.
void ViewController::observeSharedInbox() {
    if (m_sharedInboxObserved)
        return;
    m_sharedInboxObserved = true;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            importSharedClips();
    });
    importSharedClips();
}

void ViewController::importSharedClips() {
    if (!m_terminating)
        m_sharedInboxImport.request();
}
