#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// The desktop portal's settings (org.freedesktop.portal.Settings on the session bus): reads one
// setting and reports changes. Without a session bus or a running portal nothing answers.
class DesktopPortalSettings : public QObject {
    Q_OBJECT
public:
    explicit DesktopPortalSettings(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // The setting's value; nullopt when no portal answers. Blocks for at most a second, and
    // never starts a portal that is not running.
    std::optional<QVariant> read(const QString &nameSpace, const QString &key) const;

    // "org.freedesktop.appearance" "color-scheme": 0 no preference, 1 dark, 2 light.
    std::optional<uint> colorScheme() const;
    static bool isColorScheme(const QString &nameSpace, const QString &key);

signals:
    void settingChanged(const QString &nameSpace, const QString &key, const QVariant &value);

private slots:
    // Taken as a whole message: Qt 6.4 does not connect slots with a QDBusVariant parameter.
    void onSettingChanged(const QDBusMessage &message);

private:
    QDBusConnection m_bus;
};
