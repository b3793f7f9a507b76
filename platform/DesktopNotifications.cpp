/*
 * Builds one Notify call and sends it without waiting, so post() cannot tell its caller whether
 * anything was shown. Without a bus connection it returns before building the call.
 */
#include "platform/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// The daemon's own default.
constexpr int expireDefault = -1;

}

DesktopNotifications::DesktopNotifications(QDBusConnection bus) : m_bus(std::move(bus)) {}

void DesktopNotifications::post(const QString &title, const QString &body) const {
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
    // Order and types must match the Notify signature, hence uint(0) rather than a plain 0. That
    // zero replaces no earlier notification; the empty string and list mean no icon and no
    // actions.
    call << QCoreApplication::applicationName() << uint(0) << QString() << title << body << QStringList() << hints
         << expireDefault;
    // No reply is awaited: a missing daemon must not hold up the window.
    call.setAutoStartService(true);
    m_bus.asyncCall(call);
}
