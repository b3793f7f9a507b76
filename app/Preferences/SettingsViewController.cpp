/*
 * Supplies the git controls of the settings views and connects them to a folder: its origin, SSH
 * key, passphrase and repository operations. makeGitView() has to run before loadGit(), which
 * fills the controls and sets `gitProject`, the folder the handlers work on. Edits are stored
 * directly on the main thread, while repository work goes through addGitOperation() to the git
 * queue and reports its end through MainQueue. A count per folder, touched on the main thread,
 * tells when the folder is idle again. Queued work shares ownership of the folder but only watches
 * the view, so it can outlast the view.
 */
#include "app/Preferences/SettingsViewController.h"

#include "app/GitWork.h"
#include "app/Helpers/Alert.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/StringPredicates.h"
#include "core/Git/GitProgress.h"
#include "core/Git/ProgressDelegate.h"
#include "core/Git/RepositoryAction.h"
#include "core/Git/RuntimeError.h"
#include "core/MainQueue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

namespace {

const QString kOriginName = QStringLiteral("gitOrigin");
const QString kPassphraseName = QStringLiteral("gitPassphrase");

// Accepts the name with or without the ending, so "gitOrigin" and "gitOriginMain" are treated as
// the same field.
bool isFieldNamed(const QLineEdit &field, const QString &name) {
    return field.objectName() == name || field.objectName() == name + QStringLiteral("Main");
}

// What a chosen key file gave: too large to be a key, or its bytes (none when it cannot be read).
struct KeyFile {
    bool tooLarge = false;
    std::optional<QByteArray> bytes;
};

KeyFile readKeyFile(const QString &path) {
    KeyFile result;
    const QFileInfo info(path);
    // A pipe or device could block the window or never end.
    if (!info.isFile())
        return result;
    if (info.size() > SettingsViewController::privateKeyLimit) {
        result.tooLarge = true;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // One byte more than the limit, so that a file over it shows without being read to its end.
    // With a limit of 10 the buffer takes 11: reading 11 bytes means too large, reading 10 is
    // accepted.
    QByteArray bytes(static_cast<qsizetype>(SettingsViewController::privateKeyLimit + 1), Qt::Uninitialized);
    qint64 total = 0;
    while (total < bytes.size()) {
        // A read may give less than was asked for, so the loop runs until the buffer is full or
        // the file ends. An error discards what was read so far.
        const qint64 read = file.read(bytes.data() + total, bytes.size() - total);
        if (read < 0)
            return result;
        if (read == 0)
            break;
        total += read;
    }
    // The size on disk may have been wrong (a file still growing, or one of the kernel's).
    if (total > SettingsViewController::privateKeyLimit) {
        result.tooLarge = true;
        return result;
    }
    // Cuts off the tail of the buffer, which was allocated uninitialised and never written.
    bytes.truncate(static_cast<qsizetype>(total));
    // An empty file gives no bytes at all, the same result as one that cannot be opened.
    if (!bytes.isEmpty())
        result.bytes = std::move(bytes);
    return result;
}

QPushButton *button(const QString &title, const QString &name) {
    auto *made = new QPushButton(title);
    made->setObjectName(name);
    // In a sheet Return closes it; it never presses the focused button.
    made->setAutoDefault(false);
    return made;
}

QLineEdit *readOnlyField(const QString &name) {
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setReadOnly(true);
    // The folder sheet leaves Return to a focused line edit. These fields have no action for it,
    // so they must not take the focus.
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

// Per folder, the operations the views queued that have not ended. Main thread only.
QHash<const Project *, int> &runningOperations() {
    // The raw pointer is a usable key while its entry lasts: each queued operation holds the
    // folder until its own count has been taken back.
    static QHash<const Project *, int> running;
    return running;
}

}

SettingsViewController::SettingsViewController() = default;

SettingsViewController::~SettingsViewController() = default;

// Creates the controls and points the members at them. The returned widget has no parent; the
// caller's layout gives it one. The suffix is added only to the names of the two editable fields,
// the ones controlTextDidChange() tells apart.
QWidget *SettingsViewController::makeGitView(const QString &nameSuffix) {
    auto *controls = new QWidget;
    controls->setObjectName(QStringLiteral("gitControls"));
    auto *grid = new QGridLayout(controls);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);

    origin = new QLineEdit;
    origin->setObjectName(kOriginName + nameSuffix);
    origin->setPlaceholderText(tr("user@host:notes.git"));
    grid->addWidget(new QLabel(tr("Remote origin:")), 0, 0);
    grid->addWidget(origin, 0, 1);

    privateKeyButton = button(tr("Choose Key…"), QStringLiteral("gitPrivateKey"));
    keyStatus = readOnlyField(QStringLiteral("gitKeyStatus"));
    keyStatus->setAlignment(Qt::AlignCenter);
    keyStatus->setFixedWidth(34);
    resetKeyButton = button(tr("Reset Key"), QStringLiteral("gitResetKey"));
    passphrase = new QLineEdit;
    passphrase->setObjectName(kPassphraseName + nameSuffix);
    passphrase->setEchoMode(QLineEdit::Password);
    passphrase->setPlaceholderText(tr("Passphrase of the key"));
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(privateKeyButton);
    keyRow->addWidget(keyStatus);
    keyRow->addWidget(resetKeyButton);
    keyRow->addSpacing(8);
    keyRow->addWidget(passphrase, 1);
    grid->addWidget(new QLabel(tr("SSH key:")), 1, 0);
    grid->addLayout(keyRow, 1, 1);

    cloneButton = button(title(RepositoryAction::initCommit), QStringLiteral("gitAction"));
    removeButton = button(tr("Remove Repository"), QStringLiteral("gitRemoveRepository"));
    progressIndicator = new QProgressBar;
    progressIndicator->setObjectName(QStringLiteral("gitProgressIndicator"));
    progressIndicator->setTextVisible(false);
    progressIndicator->setRange(0, 1);
    progressIndicator->setFixedWidth(80);
    progressIndicator->hide();
    auto *actionRow = new QHBoxLayout;
    actionRow->addWidget(cloneButton);
    actionRow->addWidget(removeButton);
    actionRow->addWidget(progressIndicator);
    actionRow->addStretch();
    grid->addLayout(actionRow, 2, 1);

    logTextField = readOnlyField(QStringLiteral("gitLog"));
    grid->addWidget(new QLabel(tr("Last log line:")), 3, 0);
    grid->addWidget(logTextField, 3, 1);

    // textEdited comes from typing and not from setText(), so loadGit() can fill the field without
    // saving it back.
    connect(origin, &QLineEdit::textEdited, this, [this] { controlTextDidChange(origin); });
    connect(origin, &QLineEdit::editingFinished, this, &SettingsViewController::originEntered);
    connect(passphrase, &QLineEdit::editingFinished, this, &SettingsViewController::passphraseEntered);
    connect(cloneButton, &QPushButton::clicked, this, &SettingsViewController::clonePull);
    connect(removeButton, &QPushButton::clicked, this, &SettingsViewController::removeRepository);
    connect(privateKeyButton, &QPushButton::clicked, this, &SettingsViewController::privateKey);
    connect(resetKeyButton, &QPushButton::clicked, this, &SettingsViewController::resetKey);
    return controls;
}

// Tells only whether a key is set; nothing of the key itself is shown.
QString SettingsViewController::keyStatusOf(const Project &folder) {
    return folder.settings.gitPrivateKey ? QString(QChar(0x2705)) : QString();
}

bool SettingsViewController::isHttpsOrigin(const QString &origin) {
    return startsWith(origin, QStringLiteral("https://"));
}

void SettingsViewController::loadGit(const std::shared_ptr<Project> &folder) {
    // An edit still open belongs to the folder shown so far.
    passphraseEntered();

    // For a virtual folder the git controls show the default folder instead, or the virtual one
    // itself when there is no default.
    std::shared_ptr<Project> shown = folder;
    if (shown && shown->isVirtual) {
        if (auto main = Storage::shared().getDefault())
            shown = std::move(main);
    }
    gitProject = shown;
    if (!gitProject)
        return;

    origin->setText(gitProject->settings.gitOrigin.value_or(QString()));
    std::optional<QString> unreadable;
    try {
        // This copy is what passphraseEntered() compares the field with, so it has to match the
        // text set below; otherwise leaving the field untouched would count as an edit.
        m_storedPassphrase = gitProject->getSSHKeyPassphrase();
    } catch (const RuntimeError &error) {
        // Shown empty; an unchanged empty field then writes nothing over the stored one.
        m_storedPassphrase.clear();
        unreadable = QString::fromUtf8(error.what());
    }
    passphrase->setText(m_storedPassphrase);
    keyStatus->setText(keyStatusOf(*gitProject));
    // Git work queued from an earlier view of this folder may still run.
    updateButtons(gitProject->isActiveGit ? std::optional(true) : std::nullopt);

    // Each load makes a new reporter, which ties the log field to this folder's status. Operations
    // already queued keep the reporter they captured.
    progress = std::make_shared<GitProgress>(logTextField, gitProject->gitStatusWriter());
    ProgressDelegate::setGitProgress(progress);
    // A passphrase that could not be read is reported here in place of the folder's last git
    // status.
    logTextField->setText(unreadable.value_or(gitProject->gitStatus.value_or(QString())));
}

// True starts the indicator and false stops it. Without a value only the action title and the
// remove button are brought up to date, and the indicator is hidden if the folder is idle.
void SettingsViewController::updateButtons(std::optional<bool> isActive) {
    if (!gitProject)
        return;
    if (!gitProject->isActiveGit)
        progressIndicator->hide();
    cloneButton->setText(title(gitProject->getRepositoryState()));
    const QUrl location = gitProject->getRepositoryUrl();
    removeButton->setEnabled(!location.isEmpty() && QFileInfo::exists(location.toLocalFile()));
    if (!isActive)
        return;
    if (*isActive) {
        // A range of 0 to 0 makes Qt show a busy bar without a percentage; isIndicatorSpinning()
        // recognises it by the maximum of 0.
        progressIndicator->setRange(0, 0);
        progressIndicator->show();
    } else {
        progressIndicator->setRange(0, 1);
        progressIndicator->hide();
    }
}

bool SettingsViewController::isIndicatorSpinning() const {
    return progressIndicator && !progressIndicator->isHidden() && progressIndicator->maximum() == 0;
}

void SettingsViewController::removeRepository() {
    if (!gitProject)
        return;
    addGitOperation([](Project &folder, GitProgress *reporter) { folder.removeRepository(reporter); });
}

// Main thread only, and `gitProject` must be set: the callers check it, this method does not. The
// work itself runs later on the git queue and gets the folder that was shown when it was queued,
// even if the view has moved on to another.
void SettingsViewController::addGitOperation(std::function<void(Project &, GitProgress *)> work) {
    const std::shared_ptr<Project> folder = gitProject;
    ++runningOperations()[folder.get()];
    folder->isActiveGit = true;
    updateButtons(true);
    // The view may be gone when the work ends; it is looked for on the main thread only.
    auto self = std::make_shared<const QPointer<SettingsViewController>>(this);
    GitWork::gitQueue()->addOperation([folder, reporter = progress, self, work = std::move(work)] {
        // Runs on the early return below as well, so a count is taken back even when the work
        // never started. Being declared before `held`, it runs after the lock object is gone.
        const auto leave = qScopeGuard([&] {
            MainQueue::async([folder, self] {
                QHash<const Project *, int> &running = runningOperations();
                // With two operations queued the count is 2. The end of the first leaves 1 and the
                // folder stays active; the end of the second gives 0, which removes the entry and
                // marks the folder idle.
                if (--running[folder.get()] <= 0) {
                    running.remove(folder.get());
                    folder->isActiveGit = false;
                }
                // Work queued behind this one keeps the indicator going.
                if (SettingsViewController *view = self->data())
                    view->updateButtons(view->gitProject && view->gitProject->isActiveGit);
            });
        });
        // No lock means that the directory is still in use: the work is dropped, not queued again,
        // and the log line says so.
        const std::optional<GitDirectoryLock> held = folder->lockGitDirectory();
        if (!held) {
            if (reporter)
                reporter->send(tr("The repository is still busy with earlier git work"));
            return;
        }
        work(*folder, reporter.get());
    });
}

void SettingsViewController::originEntered() {
    if (!gitProject)
        return;
    gitProject->setGitOrigin(origin->text());
    gitProject->saveSettings();
    updateButtons();
}

// Called when editing finishes, before another folder is loaded and when the sheet closes, so it
// has to bear repetition: text equal to the stored one returns without a write. The field is null
// until makeGitView() has run.
void SettingsViewController::passphraseEntered() {
    if (!gitProject || !passphrase)
        return;
    const QString text = passphrase->text();
    if (text == m_storedPassphrase)
        return;
    // The copy changes only on success. After a failure the text still differs from it, so the
    // next call tries again.
    if (gitProject->setSSHKeyPassphrase(text))
        m_storedPassphrase = text;
    else
        logTextField->setText(tr("The passphrase cannot be stored in the secret store"));
    gitProject->saveSettings();
}

void SettingsViewController::clonePull() {
    if (!gitProject)
        return;
    // An https origin stops here, before any work is queued or the folder is marked active.
    if (gitProject->settings.gitOrigin && isHttpsOrigin(*gitProject->settings.gitOrigin)) {
        Alert::show(QMessageBox::Critical, view(), QStringLiteral("Wrong configuration"),
                    QStringLiteral("Please use ssh keys, https auth is not supported"));
        return;
    }
    // Read at the click and not when the work starts, so operations ahead in the queue do not
    // change which action is carried out.
    const RepositoryAction action = gitProject->getRepositoryState();
    auto self = std::make_shared<const QPointer<SettingsViewController>>(this);
    addGitOperation([action, self](Project &folder, GitProgress *reporter) {
        // Read by the pull timer, which leaves the queue alone while this runs.
        GitWork::setGitQueueOperationDate(QDateTime::currentDateTime());
        GitWork::gitQueueBusy = true;
        // Clears the date and the busy flag however gitDo() ends; left set, they would keep the
        // pull timer waiting.
        const auto leave = qScopeGuard([] {
            GitWork::setGitQueueOperationDate(std::nullopt);
            GitWork::gitQueueBusy = false;
        });
        if (const std::optional<QString> error = folder.gitDo(action, reporter)) {
            // Alerts belong on the main thread. If the view has gone by then, the message is shown
            // without a parent.
            MainQueue::async([self, text = *error] {
                SettingsViewController *view = self->data();
                Alert::show(QMessageBox::Critical, view ? view->view() : nullptr, tr("git error"), text);
            });
        }
    });
}

void SettingsViewController::privateKey() {
    if (!gitProject)
        return;
    QFileDialog panel;
    panel.setOption(QFileDialog::DontUseNativeDialog);
    // This mode lets several files be selected, which is why the number chosen is checked
    // afterwards.
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    // Hidden entries are listed so that dot names such as .ssh can be reached from the home
    // directory.
    panel.setFilter(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    panel.setWindowTitle(tr("Choose the SSH private key"));
    const QString keys = QDir::homePath() + QStringLiteral("/.ssh");
    panel.setDirectory(QFileInfo(keys).isDir() ? keys : QDir::homePath());
    if (panel.exec() != QDialog::Accepted)
        return;
    const auto askForOneKey = [this] {
        Alert::show(QMessageBox::Warning, view(), QString(), tr("Please select private key"));
    };
    const QStringList chosen = panel.selectedFiles();
    if (chosen.size() != 1) {
        askForOneKey();
        return;
    }
    const KeyFile key = readKeyFile(chosen.constFirst());
    // A file too large to be a key leaves the stored key as it was.
    if (key.tooLarge) {
        askForOneKey();
        return;
    }
    gitProject->setGitPrivateKey(key.bytes);
    gitProject->saveSettings();
    keyStatus->setText(keyStatusOf(*gitProject));
}

void SettingsViewController::resetKey() {
    if (!gitProject)
        return;
    gitProject->removeSSHKey();
    gitProject->setGitPrivateKey(std::nullopt);
    gitProject->saveSettings();
    // The same empty text that keyStatusOf() gives for a folder without a key.
    keyStatus->clear();
}

void SettingsViewController::controlTextDidChange(QLineEdit *field) {
    if (!field)
        return;
    if (isFieldNamed(*field, kOriginName)) {
        if (gitProject) {
            // Stored while typing, so the title of the action button follows the origin before
            // editing has finished.
            gitProject->setGitOrigin(field->text());
            updateButtons();
        }
    } else if (isFieldNamed(*field, kPassphraseName)) {
        // Written when editing finishes: each prefix would otherwise reach the secret store.
        return;
    }
    // On the main thread, where the record changes: the latest values are the ones written.
    if (gitProject)
        gitProject->saveSettings();
}
