#pragma once

#include "app/Preferences/PreferencesPane.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class GitProgress;
class Project;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The git backup of one note folder: its remote, its SSH key and the key's passphrase, the one
// action button whose action follows the repository's state, the remove button, a progress
// indicator and the last log line. The git work runs on the main window's git queue; this view
// only starts it and shows its progress and outcome. Used inside the folder settings sheet and
// the Git pane.
class SettingsViewController : public PreferencesPane {
    Q_OBJECT
public:
    // Files larger than this are no SSH private key.
    static constexpr qint64 privateKeyLimit = 64 * 1024;

    SettingsViewController();
    ~SettingsViewController() override;

    // The folder whose git settings show; set by loadGit().
    std::shared_ptr<Project> gitProject;
    // The folder the folder settings sheet edits; the Git pane leaves it empty.
    std::shared_ptr<Project> project;
    // Bound to logTextField and gitProject; outlives the view while git work uses it.
    std::shared_ptr<GitProgress> progress;

    // --- Controls (made by makeGitView) ---
    QPointer<QLineEdit> origin;
    QPointer<QLineEdit> keyStatus;
    QPointer<QLineEdit> logTextField;
    QPointer<QPushButton> removeButton;
    QPointer<QPushButton> cloneButton;
    QPointer<QLineEdit> passphrase;
    QPointer<QProgressBar> progressIndicator;
    QPointer<QPushButton> privateKeyButton;
    QPointer<QPushButton> resetKeyButton;

    // Shows the folder, or for a sidebar pseudo-folder the library's default folder, and makes
    // this view's progress the application-wide git reporter.
    void loadGit(const std::shared_ptr<Project> &folder);
    // The action's title and the remove button from the disk and the settings; with a value the
    // indicator also starts (true) or stops (false).
    void updateButtons(std::optional<bool> isActive = std::nullopt);
    bool isIndicatorSpinning() const;

    // --- Actions ---
    // Queued behind any running git work, which may be writing the same git directory.
    void removeRepository();
    // The origin field's action, and editing that ends there.
    void originEntered();
    // The passphrase field's action, and leaving the field: the passphrase is written once per
    // change, never per keystroke.
    void passphraseEntered();
    void clonePull();
    void privateKey();
    void resetKey();
    // Live editing of the origin: the record and the action's title follow each keystroke.
    void controlTextDidChange(QLineEdit *field);

    // The key status of a folder: a check mark when its settings hold key bytes.
    static QString keyStatusOf(const Project &folder);
    // The remote address the action refuses: it begins with "https://" in any letter case.
    static bool isHttpsOrigin(const QString &origin);

protected:
    // The git controls in a view of their own; the layout names the origin and passphrase
    // fields "gitOrigin" and "gitPassphrase" followed by `nameSuffix` ("Main" in the Git pane).
    QWidget *makeGitView(const QString &nameSuffix);

private:
    // Runs `work` for the shown folder on the git queue, behind any running git work. The
    // folder counts as active and the indicator spins until the last such operation ends.
    void addGitOperation(std::function<void(Project &, GitProgress *)> work);

    // The passphrase as last read from or written to the secret store (empty when it could not
    // be read), so that finishing an unchanged field writes nothing.
    QString m_storedPassphrase;
};
