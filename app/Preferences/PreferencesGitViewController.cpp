/*
 * Builds the Git settings pane and keeps its controls, the stored settings and the main editor's
 * timers in step. The constructor creates and connects the controls, and viewWillAppear loads the
 * stored values before the pane is seen. Each slot then writes its setting first and, where timing
 * is concerned, tells the main editor to stop or reschedule its pulls and snapshots. Without a
 * main editor the setting is still stored. Numbers are typed as free text, so they pass through
 * one strict parser and are clamped before they are stored.
 */
#include "app/Preferences/PreferencesGitViewController.h"

#include "app/EditorViewController.h"
#include "app/Helpers/FolderPanel.h"
#include "app/MainWindowHosts.h"
#include "app/Preferences/PathControl.h"
#include "core/Business/SandboxBookmark.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/FileManagerReveal.h"
#include "platform/Log.h"
#include "platform/PathContainment.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Object name of the manual radio button, by which backupMethod recognises it. The visible text
// would not do, since it is translated.
const QString kManual = QStringLiteral("manual");

// Saturates instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would give a
// negative number. The template argument is spelled out because the limits are int and std::clamp
// needs one common type.
int clampedInt(qint64 value) {
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The field has no validator and accepts any text; the slots filter it with number() when editing
// ends.
QLineEdit *numberField(const QString &name) {
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setFixedWidth(60);
    field->setAlignment(Qt::AlignRight);
    return field;
}

}

PreferencesGitViewController::PreferencesGitViewController() {
    buildView();
}

// Accepts an optional sign and ASCII digits over the whole text. "15" and "+15" give 15, while an
// empty text, "1,000" and "15 " give nullopt. The pattern is needed because toLongLong alone would
// ignore surrounding spaces.
std::optional<qint64> PreferencesGitViewController::number(const QString &text) {
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    // The pattern does not limit the length, so overflow is caught here: 9223372036854775808 is
    // one above the largest qint64 and gives nullopt.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

void PreferencesGitViewController::buildView() {
    view()->setMinimumWidth(550);
    auto *layout = new QVBoxLayout(view());
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addLayout(form);

    auto *storageControl = new PathControl;
    repositoriesPath = storageControl->field();
    repositoriesPath->setObjectName(QStringLiteral("repositoriesPath"));
    changeGitStorageButton = storageControl->button();
    form->addRow(tr("Repositories:"), storageControl);
    showFinderButton = new QPushButton(tr("Show in File Manager"));
    showTerminalButton = new QPushButton(tr("Open in Terminal"));
    auto *storageButtons = new QHBoxLayout;
    storageButtons->addWidget(showFinderButton);
    storageButtons->addWidget(showTerminalButton);
    storageButtons->addStretch();
    form->addRow(QString(), storageButtons);

    snapshotsTextField = numberField(QStringLiteral("snapshotsInterval"));
    minutes = numberField(QStringLiteral("snapshotsIntervalMinutes"));
    auto *snapshotRow = new QHBoxLayout;
    snapshotRow->addWidget(new QLabel(tr("Every")));
    snapshotRow->addWidget(snapshotsTextField);
    snapshotRow->addWidget(new QLabel(tr("hours, at minute")));
    snapshotRow->addWidget(minutes);
    snapshotRow->addStretch();
    form->addRow(tr("Snapshots:"), snapshotRow);

    backupManually = new QRadioButton(tr("Manually"));
    backupManually->setObjectName(kManual);
    backupBySchedule = new QRadioButton(tr("By schedule"));
    backupBySchedule->setObjectName(QStringLiteral("schedule"));
    // A button group is exclusive by default, so checking one button unchecks the other. It also
    // keeps this pair apart from other radio buttons under the same parent.
    auto *backupGroup = new QButtonGroup(view());
    backupGroup->addButton(backupManually);
    backupGroup->addButton(backupBySchedule);
    auto *backupRow = new QHBoxLayout;
    backupRow->addWidget(backupManually);
    backupRow->addWidget(backupBySchedule);
    backupRow->addStretch();
    form->addRow(tr("Backups:"), backupRow);

    pullInterval = numberField(QStringLiteral("pullInterval"));
    auto *pullRow = new QHBoxLayout;
    pullRow->addWidget(pullInterval);
    pullRow->addWidget(new QLabel(tr("seconds")));
    pullRow->addStretch();
    form->addRow(tr("Pull every:"), pullRow);

    separateDotGit = new QCheckBox(tr("Keep each folder's repository inside the folder (.git)"));
    askCommitMessage = new QCheckBox(tr("Ask for a commit message when saving a revision"));
    form->addRow(QString(), separateDotGit);
    form->addRow(QString(), askCommitMessage);

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto *heading = new QLabel(tr("Default folder"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addWidget(makeGitView(QStringLiteral("Main")));
    layout->addStretch();

    connect(changeGitStorageButton, &QPushButton::clicked, this, &PreferencesGitViewController::changeGitStorage);
    connect(showFinderButton, &QPushButton::clicked, this, &PreferencesGitViewController::showFinder);
    connect(showTerminalButton, &QPushButton::clicked, this, &PreferencesGitViewController::showTerminal);
    // clicked is not emitted by setChecked, so loading the pane or the setChecked calls in
    // backupMethod do not run the slot again.
    connect(backupManually, &QRadioButton::clicked, this, [this] { backupMethod(backupManually); });
    connect(backupBySchedule, &QRadioButton::clicked, this, [this] { backupMethod(backupBySchedule); });
    // editingFinished comes with Return or when the field loses focus, so a half-typed number is
    // not stored: on the way to 45, the 4 never becomes the interval.
    connect(snapshotsTextField, &QLineEdit::editingFinished, this, &PreferencesGitViewController::changeSnapshotIntervalByHours);
    connect(minutes, &QLineEdit::editingFinished, this, &PreferencesGitViewController::changeSnapshotsIntervalByMinutes);
    connect(pullInterval, &QLineEdit::editingFinished, this, &PreferencesGitViewController::pullIntervalEntered);
    connect(separateDotGit, &QCheckBox::clicked, this, &PreferencesGitViewController::separateRepo);
    connect(askCommitMessage, &QCheckBox::clicked, this, &PreferencesGitViewController::askCommitMessageChanged);
}

// Reloads every control from the settings. This also replaces text left in a number field that
// could not be parsed and so was never stored.
void PreferencesGitViewController::viewWillAppear() {
    loadGit(Storage::shared().getDefault());
    const std::optional<QUrl> storage = UserDefaultsManagement::gitStorage();
    repositoriesPath->setText(storage ? storage->toLocalFile() : QString());
    snapshotsTextField->setText(QString::number(UserDefaultsManagement::snapshotsInterval()));
    minutes->setText(QString::number(UserDefaultsManagement::snapshotsIntervalMinutes()));
    pullInterval->setText(QString::number(UserDefaultsManagement::pullInterval()));
    const bool manual = UserDefaultsManagement::backupManually();
    backupManually->setChecked(manual);
    backupBySchedule->setChecked(!manual);
    separateDotGit->setChecked(UserDefaultsManagement::separateRepo());
    askCommitMessage->setChecked(UserDefaultsManagement::askCommitMessage());
}

// Checks the chosen folder before it changes anything, so cancelling or a refused folder leaves
// the bookmarks, the setting and the field as they were. The method itself moves no repositories
// out of the previous folder.
void PreferencesGitViewController::changeGitStorage() {
    const std::optional<QUrl> current = UserDefaultsManagement::gitStorage();
    const std::optional<QString> chosen = FolderPanel::chooseFolder(view(), current ? current->toLocalFile() : QString());
    if (!chosen)
        return;
    // Brings the path to one form for the check, the setting and the field: "/data/git/" becomes
    // "/data/git".
    const QString folder = QDir::cleanPath(*chosen);
    // Inside the library every folder's git directory would sit among the notes, and the
    // default folder's snapshots would commit them.
    const std::optional<QUrl> root = UserDefaultsManagement::storageUrl();
    // The library folder itself is refused as well as anything below it. With the library at
    // /data/notes, both /data/notes and /data/notes/git are turned down. Without a library folder
    // there is nothing to compare with.
    if (root && PathContainment::isSameOrInside(folder, root->toLocalFile())) {
        QMessageBox alert(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                          tr("Default storage path should not be equal to Git path."), QMessageBox::Ok, view());
        alert.setInformativeText(tr("Path not available"));
        alert.exec();
        return;
    }
    const QUrl url = QUrl::fromLocalFile(folder);
    SandboxBookmark &bookmarks = SandboxBookmark::sharedInstance();
    // On the first choice there may be no earlier folder and so no bookmark to give up.
    if (current)
        bookmarks.remove(*current);
    bookmarks.store(url);
    bookmarks.save();
    UserDefaultsManagement::setGitStorage(url);
    repositoriesPath->setText(folder);
}

void PreferencesGitViewController::showFinder() {
    if (const std::optional<QUrl> storage = UserDefaultsManagement::gitStorage())
        showItemsInFileManager({*storage});
}

// The terminal is started detached, so it keeps running after this program ends. A failed start is
// only written to the log; the user sees no message.
void PreferencesGitViewController::showTerminal() {
    const std::optional<QUrl> storage = UserDefaultsManagement::gitStorage();
    if (!storage)
        return;
    // The folder goes as working directory, never through a shell.
    if (!QProcess::startDetached(QStringLiteral("x-terminal-emulator"), {}, storage->toLocalFile()))
        Log::line(QStringLiteral("No terminal could be started: x-terminal-emulator is missing"));
}

// Stores the choice before it touches the timers. Manual mode stops the pull as well as the
// snapshots, and the schedule brings both back.
void PreferencesGitViewController::backupMethod(QRadioButton *sender) {
    // The choice is read from the object name, so a button without one says nothing about the mode
    // and is ignored.
    if (!sender || sender->objectName().isEmpty())
        return;
    const bool manual = sender->objectName() == kManual;
    UserDefaultsManagement::setBackupManually(manual);
    // Both buttons are set explicitly, so they match the setting even when the call does not come
    // from a click.
    backupManually->setChecked(manual);
    backupBySchedule->setChecked(!manual);
    EditorViewController *controller = mainWindowHost<EditorViewController>();
    if (!controller)
        return;
    if (manual) {
        controller->stopPull();
        controller->snapshotsTimer.stop();
    } else {
        controller->schedulePull();
        controller->scheduleSnapshots();
    }
}

// An interval of "0" or a blank field is replaced by 1 in the field itself, and the field is then
// read again, so what is shown is also what gets stored. Other text that is not a number, such as
// "abc", leaves the stored interval alone.
void PreferencesGitViewController::changeSnapshotIntervalByHours() {
    const QString text = snapshotsTextField->text();
    if (text == QStringLiteral("0") || text.trimmed().isEmpty())
        snapshotsTextField->setText(QStringLiteral("1"));
    if (const std::optional<qint64> hours = number(snapshotsTextField->text()))
        UserDefaultsManagement::setSnapshotsInterval(clampedInt(*hours));
    if (EditorViewController *controller = mainWindowHost<EditorViewController>())
        controller->scheduleSnapshots();
}

// Unlike the hours, a 0 is kept as typed, since it stands for the full hour. Text that does not
// parse stores nothing, and the snapshots are rescheduled all the same.
void PreferencesGitViewController::changeSnapshotsIntervalByMinutes() {
    if (const std::optional<qint64> minute = number(minutes->text()))
        UserDefaultsManagement::setSnapshotsIntervalMinutes(clampedInt(*minute));
    if (EditorViewController *controller = mainWindowHost<EditorViewController>())
        controller->scheduleSnapshots();
}

void PreferencesGitViewController::pullIntervalEntered() {
    if (std::optional<qint64> seconds = number(pullInterval->text())) {
        // Ten seconds is the shortest interval. "5" and "-3" both become 10, in the field too,
        // while "10" passes unchanged. setText does not emit editingFinished, so the correction
        // does not call this slot again.
        if (*seconds <= 9) {
            seconds = 10;
            pullInterval->setText(QStringLiteral("10"));
        }
        UserDefaultsManagement::setPullInterval(clampedInt(*seconds));
    }
    // Runs whether or not a new value was stored, so the pull is also rescheduled after text that
    // did not parse.
    if (EditorViewController *controller = mainWindowHost<EditorViewController>())
        controller->schedulePull();
}

// Only records the choice; nothing here moves or converts a repository that already exists.
void PreferencesGitViewController::separateRepo() {
    UserDefaultsManagement::setSeparateRepo(separateDotGit->isChecked());
}

void PreferencesGitViewController::askCommitMessageChanged() {
    UserDefaultsManagement::setAskCommitMessage(askCommitMessage->isChecked());
}
