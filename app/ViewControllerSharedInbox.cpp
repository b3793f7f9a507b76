#include "app/ViewController.h"

#include "share/SharedInboxListener.h"

#include <QDBusConnection>
#include <QGuiApplication>

// Clips shared from other programs become notes of the default folder: at each announcement on
// the session bus, at each activation of the app (one may have come while nobody listened) and
// once now. Imports run off the main thread, one at a time.
void ViewController::observeSharedInbox() {
    if (m_sharedInboxListener)
        return;
    m_sharedInboxListener = std::make_unique<SharedInboxListener>(QDBusConnection::sessionBus(), [this] { importSharedClips(); });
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
