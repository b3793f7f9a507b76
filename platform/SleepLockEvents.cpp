/*
 * Turns D-Bus signals about sleep, screen lock and session switching into Qt signals. The
 * constructor makes the subscriptions, and from then on each handler checks a message's arguments
 * before acting on it. Lock reports from logind and from the screen saver meet in
 * setScreenLocked(), whose one flag drops repeats. Changes of the session's Active property go
 * through a second flag, so that just the step from inactive to active is told.
 */
#include "platform/SleepLockEvents.h"

#include "platform/DBusValues.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <optional>

#include <unistd.h>

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int timeoutMilliseconds = 1000;

// A message with no argument, with two, or with one of another type gives nullopt, so callers can
// tell a malformed signal from a plain false.
std::optional<bool> onlyBool(const QDBusMessage &message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 1 || arguments.constFirst().typeId() != QMetaType::Bool)
        return std::nullopt;
    return arguments.constFirst().toBool();
}

}

SleepLockEvents::SleepLockEvents(QDBusConnection systemBus, QDBusConnection sessionBus, QString sessionPath, QObject *parent)
    : QObject(parent), m_systemBus(std::move(systemBus)), m_sessionBus(std::move(sessionBus)),
      m_sessionPath(std::move(sessionPath)) {
    // Without a system bus there are no sleep or session reports, but the screen saver
    // subscription below is still made.
    if (m_systemBus.isConnected()) {
        m_systemBus.connect(login1, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                            SLOT(onPrepareForSleep(QDBusMessage)));
        // The path has to be known before the subscriptions below. An empty path in a D-Bus match
        // stands for any object, so Lock signals of other users' sessions would come through as
        // well; hence the second check for empty.
        if (m_sessionPath.isEmpty())
            m_sessionPath = findSessionPath();
        if (!m_sessionPath.isEmpty()) {
            m_systemBus.connect(login1, m_sessionPath, sessionInterface, QStringLiteral("Lock"), this,
                                SLOT(onSessionLock(QDBusMessage)));
            m_systemBus.connect(login1, m_sessionPath, sessionInterface, QStringLiteral("Unlock"), this,
                                SLOT(onSessionUnlock(QDBusMessage)));
            m_systemBus.connect(login1, m_sessionPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                                SLOT(onSessionPropertiesChanged(QDBusMessage)));
        }
    }
    // Desktops name their screen saver service differently; the interface is what counts.
    if (m_sessionBus.isConnected()) {
        // Empty service and path match any sender, which leaves the interface name and
        // ActiveChanged as the filter.
        for (const QString &interface : {QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")})
            m_sessionBus.connect(QString(), QString(), interface, QStringLiteral("ActiveChanged"), this,
                                 SLOT(onScreenSaverActiveChanged(QDBusMessage)));
    }
}

QString SleepLockEvents::findSessionPath() const {
    const QDBusConnectionInterface *bus = m_systemBus.interface();
    // Asking first whether logind is on the bus avoids a call to a service that is not there.
    if (!bus || !bus->isServiceRegistered(login1).value())
        return {};
    QDBusMessage call;
    if (const QByteArray id = qgetenv("XDG_SESSION_ID"); !id.isEmpty()) {
        call = QDBusMessage::createMethodCall(login1, managerPath, managerInterface, QStringLiteral("GetSession"));
        call << QString::fromUtf8(id);
    } else {
        call = QDBusMessage::createMethodCall(login1, managerPath, managerInterface, QStringLiteral("GetSessionByPID"));
        call << static_cast<uint>(::getpid());
    }
    // Blocks the constructor's thread for at most 1000 ms. An error or a time-out comes back as a
    // message that is not a ReplyMessage, and then the path stays empty.
    const QDBusMessage reply = m_systemBus.call(call, QDBus::Block, timeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
}

void SleepLockEvents::onPrepareForSleep(const QDBusMessage &message) {
    const std::optional<bool> sleeping = onlyBool(message);
    if (!sleeping)
        return;
    // logind sends true before the machine sleeps and false after it has woken.
    if (*sleeping)
        emit willSleep();
    else
        emit didWake();
}

void SleepLockEvents::onScreenSaverActiveChanged(const QDBusMessage &message) {
    if (const std::optional<bool> active = onlyBool(message))
        setScreenLocked(*active);
}

void SleepLockEvents::onSessionLock(const QDBusMessage &message) {
    // The signal carries no arguments, so its arrival alone is the news.
    if (message.arguments().isEmpty())
        setScreenLocked(true);
}

void SleepLockEvents::onSessionUnlock(const QDBusMessage &message) {
    if (message.arguments().isEmpty())
        setScreenLocked(false);
}

void SleepLockEvents::onSessionPropertiesChanged(const QDBusMessage &message) {
    const QList<QVariant> arguments = message.arguments();
    // PropertiesChanged carries the interface name, the changed values and the names of
    // invalidated properties. One object can have several interfaces, so the name is compared too.
    if (arguments.size() != 3 || arguments.at(0).toString() != sessionInterface ||
        arguments.at(1).userType() != qMetaTypeId<QDBusArgument>())
        return;
    const QDBusArgument changedArgument = qvariant_cast<QDBusArgument>(arguments.at(1));
    // The signature is checked before the cast, because reading a map out of an argument of
    // another shape would not give usable values.
    if (changedArgument.currentSignature() != QLatin1String("a{sv}"))
        return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(changedArgument);
    const auto found = changed.constFind(QStringLiteral("Active"));
    // Just the properties that changed are in the map, so a missing Active leaves the remembered
    // state alone.
    if (found == changed.cend())
        return;
    const QVariant active = DBusValues::unwrapped(*found);
    if (active.typeId() != QMetaType::Bool)
        return;
    // The flag starts as true, so a first report of true emits nothing. The sequence false, true
    // emits once, at the true.
    const bool wasActive = m_sessionActive;
    m_sessionActive = active.toBool();
    if (m_sessionActive && !wasActive)
        emit sessionBecameActive();
}

// The latest report wins, whichever source sent it: Lock followed by ActiveChanged(true) emits
// screenLocked() once, and a later false from either source emits screenUnlocked().
void SleepLockEvents::setScreenLocked(bool locked) {
    if (locked == m_screenLocked)
        return;
    // Stored before emitting, so a slot that asks isScreenLocked() gets the new state.
    m_screenLocked = locked;
    if (locked)
        emit screenLocked();
    else
        emit screenUnlocked();
}
