#pragma once

#include "app/Preferences/SettingsViewController.h"

#include <QPointer>
#include <QString>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Git pane: the repositories folder, the snapshot time, manual or scheduled backups, the
// pull interval, where repositories live and the commit-message prompt, above the git settings
// of the library's default folder. Each control writes its setting at once; the timers belong to
// the main window's controller, which the pane restarts.
class PreferencesGitViewController : public SettingsViewController {
    Q_OBJECT
public:
    PreferencesGitViewController();

    // --- Controls ---
    QPointer<QLineEdit> repositoriesPath;
    QPointer<QLineEdit> snapshotsTextField;
    QPointer<QLineEdit> minutes;
    QPointer<QRadioButton> backupManually;   // identifier "manual"
    QPointer<QRadioButton> backupBySchedule; // identifier "schedule"
    QPointer<QLineEdit> pullInterval;
    QPointer<QCheckBox> separateDotGit;
    QPointer<QCheckBox> askCommitMessage;
    QPointer<QPushButton> changeGitStorageButton;
    QPointer<QPushButton> showFinderButton;
    QPointer<QPushButton> showTerminalButton;

    void viewWillAppear() override;

    // --- Actions ---
    void changeGitStorage();
    void showFinder();
    void showTerminal();
    void backupMethod(QRadioButton *sender);
    void changeSnapshotIntervalByHours();
    void changeSnapshotsIntervalByMinutes();
    void pullIntervalEntered();
    void separateRepo();
    void askCommitMessageChanged();

    // The whole text as a decimal integer: an optional sign and digits only, in 64 bits.
    static std::optional<qint64> number(const QString &text);

private:
    void buildView();
};
