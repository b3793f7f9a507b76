/*
 * Makes the shared manager on first use; the QPointer clears when the owning application object
 * deletes it, so a later call makes a new one.
 */
#include "app/Helpers/NetworkSession.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

QNetworkAccessManager &networkSession() {
    static QPointer<QNetworkAccessManager> session;
    if (!session)
        session = new QNetworkAccessManager(QCoreApplication::instance());
    return *session;
}
