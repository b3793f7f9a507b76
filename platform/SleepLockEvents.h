#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

// Sleep, screen lock and the switch back to this user's session, as the system reports them:
// logind's PrepareForSleep and session Lock/Unlock/Active on the system bus, the screen saver's
// ActiveChanged on the session bus. A lock that several sources report is reported once.
// Signals with unexpected arguments are ignored.
class SleepLockEvents : public QObject {
    Q_OBJECT
public:
    // `sessionPath` is this process's logind session object; empty asks logind for it.
    explicit SleepLockEvents(QDBusConnection systemBus = QDBusConnection::systemBus(),
                             QDBusConnection sessionBus = QDBusConnection::sessionBus(), QString sessionPath = {},
                             QObject *parent = nullptr);

    bool isScreenLocked() const { return m_screenLocked; }
    const QString &sessionPath() const { return m_sessionPath; }

signals:
    void willSleep();
    void didWake();
    void screenLocked();
    void screenUnlocked();
    // The session became the active one again, after another user's session was in front.
    void sessionBecameActive();

private slots:
    void onPrepareForSleep(const QDBusMessage &message);
    void onScreenSaverActiveChanged(const QDBusMessage &message);
    void onSessionLock(const QDBusMessage &message);
    void onSessionUnlock(const QDBusMessage &message);
    void onSessionPropertiesChanged(const QDBusMessage &message);

private:
    QString findSessionPath() const;
    void setScreenLocked(bool locked);

    QDBusConnection m_systemBus;
    QDBusConnection m_sessionBus;
    QString m_sessionPath;
    bool m_screenLocked = false;
    bool m_sessionActive = true;
};
