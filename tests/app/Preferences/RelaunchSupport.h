#pragma once

// The launcher of a relaunch, pointed at a small program that records its start: its arguments
// and the settings file as it found it, so a test can tell what had run before.

#include "app/AppDelegate.h"
#include "app/Preferences/PreferencesAdvancedViewController.h"
#include "app/Preferences/PrefsViewController.h"
#include "app/Preferences/PrefsWindowController.h"
#include "tests/support/TestEnvironment.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

class RelaunchRecorder {
public:
    explicit RelaunchRecorder(QString settingsFile)
        : m_settingsFile(std::move(settingsFile)), m_folder(TestEnvironment::makeTempDir(QStringLiteral("relaunch"))) {}

    AppDelegate::Desktop desktop() {
        AppDelegate::Desktop desktop;
        desktop.chooseStorageFolder = []() -> std::optional<QString> { return std::nullopt; };
        desktop.startDetached = [this](const QString &program, const QStringList &arguments) {
            ++starts;
            // $0 the record folder, $1 the settings file, then the program and its arguments; the
            // unlocked notes handed over, when there are any.
            const QString script = QStringLiteral(
                "[ -n \"$QUIRNEL_UNLOCKED_NOTES\" ] && cat \"/dev/fd/$QUIRNEL_UNLOCKED_NOTES\" > \"$0/handed\"; "
                "cp \"$1\" \"$0/settings.json\"; shift; printf '%s\\n' \"$@\" > \"$0/arguments.part\"; "
                "mv \"$0/arguments.part\" \"$0/arguments\"");
            return QProcess::startDetached(QStringLiteral("/bin/sh"),
                                           QStringList{QStringLiteral("-c"), script, m_folder, m_settingsFile, program}
                                               + arguments);
        };
        return desktop;
    }

    int starts = 0;
    bool started() const { return QFileInfo::exists(m_folder + QStringLiteral("/arguments")); }
    // The program and its arguments, one a line.
    QByteArray arguments() const { return read(QStringLiteral("/arguments")); }
    // The settings file when the new process started.
    QByteArray settings() const { return read(QStringLiteral("/settings.json")); }
    // What the new process found in the pipe of unlocked notes.
    QByteArray handed() const { return read(QStringLiteral("/handed")); }

private:
    QByteArray read(const QString &name) const {
        QFile file(m_folder + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_settingsFile;
    QString m_folder;
};

// Once the event loop runs: the appearance chosen in the Advanced pane, which restarts the app.
inline void chooseAppearanceOnceRunning(AppDelegate &delegate, int appearance) {
    QTimer::singleShot(0, &delegate, [&delegate, appearance] {
        delegate.openPreferences();
        PrefsViewController *content = delegate.prefsWindowController->contentViewController();
        content->selectTab(PrefsViewController::advancedTab);
        auto *advanced = static_cast<PreferencesAdvancedViewController *>(content->pane(PrefsViewController::advancedTab));
        advanced->appearance->setCurrentIndex(appearance);
        advanced->appearanceClick();
    });
}
