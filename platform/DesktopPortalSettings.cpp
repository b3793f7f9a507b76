/*
 * Talks to the portal in two ways: read() asks for a value with a blocking call, and a
 * subscription made in the constructor turns the portal's change signals into settingChanged().
 * Both strip the variant wrappings, so receivers see plain values.
 */
#include "platform/DesktopPortalSettings.h"

#include "platform/DBusValues.h"

#include <QDBusConnectionInterface>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
constexpr int timeoutMilliseconds = 1000;


}

DesktopPortalSettings::DesktopPortalSettings(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus)) {
    // The slot is looked up by its text at run time, so renaming it or changing its parameter must
    // be repeated here.
    if (m_bus.isConnected())
        m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QDBusMessage)));
}

std::optional<QVariant> DesktopPortalSettings::read(const QString &nameSpace, const QString &key) const {
    if (!m_bus.isConnected())
        return std::nullopt;
    const QDBusConnectionInterface *bus = m_bus.interface();
    // Asked first because a method call to an absent service could make the bus start it.
    if (!bus || !bus->isServiceRegistered(service).value())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << nameSpace << key;
    // The calling thread stands still until the reply or the timeout; an error reply, a timeout
    // and an empty reply all give nullopt.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, timeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return DBusValues::unwrapped(reply.arguments().constFirst());
}

std::optional<uint> DesktopPortalSettings::colorScheme() const {
    const std::optional<QVariant> value = read(appearance, colorSchemeKey);
    bool ok = false;
    // ok stays false when there is no value and when it does not convert to a number, so a real 0
    // is told apart from no answer.
    const uint scheme = value ? value->toUInt(&ok) : 0;
    if (!ok)
        return std::nullopt;
    return scheme;
}

bool DesktopPortalSettings::isColorScheme(const QString &nameSpace, const QString &key) {
    return nameSpace == appearance && key == colorSchemeKey;
}

void DesktopPortalSettings::onSettingChanged(const QDBusMessage &message) {
    const QList<QVariant> arguments = message.arguments();
    // The signal carries namespace, key and value; a message of another shape is dropped, which
    // keeps the at() calls within range.
    if (arguments.size() != 3)
        return;
    emit settingChanged(arguments.at(0).toString(), arguments.at(1).toString(), DBusValues::unwrapped(arguments.at(2)));
}
