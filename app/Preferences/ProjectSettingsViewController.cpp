/*
 * Runs the settings sheet of a folder: it builds the controls, fills them from a Project and
 * writes each change back. load() sets `project`, on which the sort and checkbox actions work, and
 * hands the folder to loadGit() for the git controls, which work on `gitProject`. An action stores
 * its setting and saves it, and where the note list depends on it asks the main window's
 * SettingsHost to rebuild or redraw. The close button and the closing keys both end in close(),
 * which stores a pending passphrase before the sheet is accepted.
 */
#include "app/Preferences/ProjectSettingsViewController.h"

#include "app/MainWindowHosts.h"
#include "app/Preferences/SettingsHost.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/SortBy.h"
#include "core/Business/SortDirection.h"
#include "core/Business/Storage.h"
#include "core/VirtualKeyTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Both are compared with the result of VirtualKeyTable::keyCode(), not with Qt's own key values.
constexpr quint16 returnKeyCode = 36;
constexpr quint16 escapeKeyCode = 53;

// The object name carries the raw value of the setting: load() compares it with the stored one,
// and the click handlers parse it back. The button has no parent until its layout is installed in
// a widget.
QRadioButton *radio(const QString &label, const QString &code, QButtonGroup *group) {
    auto *made = new QRadioButton(label);
    made->setObjectName(code);
    group->addButton(made);
    return made;
}

// A partly checked box counts as off.
bool isOn(const QCheckBox *box) {
    return box->checkState() == Qt::Checked;
}

}

// The sheet is a child of `window` and can be deleted with it before this controller goes, so it
// is held by a QPointer. buildView() has to run before viewDidLoad(), which already hides the git
// part.
ProjectSettingsViewController::ProjectSettingsViewController(QWidget *window) : m_sheet(new QDialog(window)) {
    m_sheet->setObjectName(QStringLiteral("projectSettingsSheet"));
    m_sheet->setWindowTitle(tr("Folder Settings"));
    m_sheet->setWindowModality(Qt::WindowModal);
    m_sheet->installEventFilter(this);
    buildView();
    viewDidLoad();
    // However the sheet goes, a passphrase typed last is kept.
    connect(m_sheet, &QDialog::finished, this, &ProjectSettingsViewController::passphraseEntered);
}

ProjectSettingsViewController::~ProjectSettingsViewController() {
    // The controls go with the sheet: nothing may reach this controller from its closing.
    if (m_sheet)
        m_sheet->disconnect(this);
    // Null when the parent window has deleted the sheet already; the delete then does nothing.
    delete m_sheet;
}

QDialog *ProjectSettingsViewController::sheet() const {
    return m_sheet;
}

void ProjectSettingsViewController::buildView() {
    // Order and direction need a group each: radio buttons under one parent without groups would
    // exclude one another, leaving a single choice for both.
    auto *sortGroup = new QButtonGroup(this);
    modificationDate = radio(tr("Modification date"), rawValue(SortBy::modificationDate), sortGroup);
    creationDate = radio(tr("Creation date"), rawValue(SortBy::creationDate), sortGroup);
    titleButton = radio(tr("Title"), rawValue(SortBy::title), sortGroup);
    sortByGlobal = radio(tr("As the library"), rawValue(SortBy::none), sortGroup);
    auto *directionGroup = new QButtonGroup(this);
    directionASC = radio(tr("Ascending"), rawValue(SortDirection::asc), directionGroup);
    directionDESC = radio(tr("Descending"), rawValue(SortDirection::desc), directionGroup);

    auto *sortRow = new QHBoxLayout;
    for (QRadioButton *button : {modificationDate.data(), creationDate.data(), titleButton.data(), sortByGlobal.data()})
        sortRow->addWidget(button);
    sortRow->addStretch();
    auto *directionRow = new QHBoxLayout;
    directionRow->addWidget(directionASC);
    directionRow->addWidget(directionDESC);
    directionRow->addStretch();
    auto *form = new QFormLayout;
    form->addRow(tr("Sort by:"), sortRow);
    form->addRow(tr("Direction:"), directionRow);

    showInAll = new QCheckBox(tr("Show the notes in all notes"));
    firstLineAsTitle = new QCheckBox(tr("Use the first line as the title"));
    nestedFoldersContent = new QCheckBox(tr("Show the notes of nested folders"));

    gitView = new QWidget;
    gitView->setObjectName(QStringLiteral("gitView"));
    auto *gitLayout = new QVBoxLayout(gitView);
    gitLayout->setContentsMargins(0, 0, 0, 0);
    auto *gitHeading = new QLabel(tr("Git backup"));
    QFont bold = gitHeading->font();
    bold.setBold(true);
    gitHeading->setFont(bold);
    gitLayout->addWidget(gitHeading);
    gitLayout->addWidget(makeGitView(QString()));
    gitLayout->addStretch();

    // No default button: Return in a text field is that field's action only.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    closeButton = new QPushButton(tr("Close"));
    closeButton->setObjectName(QStringLiteral("close"));
    closeButton->setAutoDefault(false);
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(view());
    layout->addLayout(form);
    layout->addSpacing(6);
    for (QCheckBox *box : {showInAll.data(), firstLineAsTitle.data(), nestedFoldersContent.data()})
        layout->addWidget(box);
    layout->addSpacing(6);
    layout->addWidget(gitView);
    layout->addStretch();
    layout->addLayout(buttons);
    auto *sheetLayout = new QVBoxLayout(m_sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(view());
    m_sheet->setMinimumWidth(560);

    // The handlers hang on clicked, which setChecked() does not emit. Filling the controls in
    // load() therefore saves nothing back.
    for (QAbstractButton *button : sortGroup->buttons())
        connect(button, &QAbstractButton::clicked, this, [this, button] { sortBy(button); });
    for (QAbstractButton *button : directionGroup->buttons())
        connect(button, &QAbstractButton::clicked, this, [this, button] { sortDirection(button); });
    connect(showInAll, &QCheckBox::clicked, this, &ProjectSettingsViewController::showNotesInMainList);
    connect(firstLineAsTitle, &QCheckBox::clicked, this, &ProjectSettingsViewController::firstLineAsTitleChanged);
    connect(nestedFoldersContent, &QCheckBox::clicked, this, &ProjectSettingsViewController::showNestedFoldersContent);
    connect(closeButton, &QPushButton::clicked, this, &ProjectSettingsViewController::close);
}

// isHidden() looks at the view's own flag, so the answer is right even before the sheet is on
// screen, when isVisible() would be false. The maximum height is the one setGitViewShown() fixed.
int ProjectSettingsViewController::gitViewHeight() const {
    return gitView->isHidden() ? 0 : gitView->maximumHeight();
}

void ProjectSettingsViewController::setGitViewShown(bool shown) {
    gitView->setFixedHeight(shown ? gitViewShownHeight : 0);
    gitView->setVisible(shown);
    m_sheet->adjustSize();
}

void ProjectSettingsViewController::viewDidLoad() {
    setGitViewShown(false);
}

// open() returns at once; what has to happen at the end hangs on the finished signal.
void ProjectSettingsViewController::present() {
    m_sheet->open();
}

// With null the controls keep what they showed, and the sort and checkbox actions do nothing.
// Otherwise the git part comes last: until loadGit() changes it, `gitProject` is still the earlier
// folder, to which an unfinished passphrase belongs.
void ProjectSettingsViewController::load(const std::shared_ptr<Project> &folder) {
    project = folder;
    if (!project)
        return;
    const bool isPseudoFolder = project->isVirtual;
    // A virtual folder can still be given an order and a direction; only these three boxes are
    // disabled.
    for (QCheckBox *box : {showInAll.data(), nestedFoldersContent.data(), firstLineAsTitle.data()})
        box->setEnabled(!isPseudoFolder);

    const ProjectSettings &settings = project->settings;
    showInAll->setChecked(settings.showInCommon);
    firstLineAsTitle->setChecked(settings.isFirstLineAsTitle());
    nestedFoldersContent->setChecked(settings.showNestedFoldersContent);

    const QList<QRadioButton *> sortRadios{modificationDate, creationDate, titleButton, sortByGlobal};
    // Qt ignores unchecking the checked button of an exclusive group. Going from title to none,
    // the call on titleButton changes nothing, and checking sortByGlobal then switches titleButton
    // off.
    for (QRadioButton *button : sortRadios)
        button->setChecked(button->objectName() == rawValue(settings.sortBy));
    directionASC->setChecked(settings.sortDirection == SortDirection::asc);
    directionDESC->setChecked(settings.sortDirection == SortDirection::desc);

    // Git is offered for a top-level folder that is neither the trash nor encrypted.
    setGitViewShown(project->parent == nullptr && !project->isTrash && !project->isEncrypted);
    // Called even when the git part is hidden, so that `gitProject` follows the folder shown.
    loadGit(project);
}

// The query comes first because updateTable() rebuilds the list from it. Without a main window
// there is nothing to redraw, and the setting has been saved by then.
void ProjectSettingsViewController::refreshList() {
    SettingsHost *mainController = mainWindowHost<SettingsHost>();
    if (!mainController)
        return;
    mainController->buildSearchQuery();
    mainController->updateTable({});
}

void ProjectSettingsViewController::sortBy(const QAbstractButton *sender) {
    if (!project || !sender)
        return;
    // A name that is no raw value of SortBy ends here, before anything is stored or saved.
    const std::optional<SortBy> code = sortByFromRawValue(sender->objectName());
    if (!code)
        return;
    project->settings.sortBy = *code;
    project->saveSettings();
    refreshList();
}

void ProjectSettingsViewController::sortDirection(const QAbstractButton *sender) {
    if (!project || !sender)
        return;
    const std::optional<SortDirection> code = sortDirectionFromRawValue(sender->objectName());
    if (!code)
        return;
    project->settings.sortDirection = *code;
    project->saveSettings();
    refreshList();
}

// Stores the setting and leaves the note list as it is, unlike the other actions.
void ProjectSettingsViewController::showNotesInMainList() {
    if (!project)
        return;
    project->settings.showInCommon = isOn(showInAll);
    project->saveSettings();
}

void ProjectSettingsViewController::firstLineAsTitleChanged() {
    if (!project)
        return;
    project->settings.firstLineAsTitle = isOn(firstLineAsTitle);
    project->saveSettings();
    // The caches go before the reload, so that rows are not drawn from what was cached under the
    // old setting.
    for (const std::shared_ptr<Note> &note : Storage::shared().getNotesBy(*project))
        note->invalidateCache();
    // Rows of notes without a title are read again as they are laid out.
    if (SettingsHost *mainController = mainWindowHost<SettingsHost>())
        mainController->reloadNoteList();
}

void ProjectSettingsViewController::showNestedFoldersContent() {
    if (!project)
        return;
    project->settings.showNestedFoldersContent = isOn(nestedFoldersContent);
    project->saveSettings();
    refreshList();
}

// accept() emits finished, which calls passphraseEntered() a second time. Once the first call has
// stored the text, the second finds it unchanged and returns.
void ProjectSettingsViewController::close() {
    passphraseEntered();
    m_sheet->accept();
}

bool ProjectSettingsViewController::keyDown(const QKeyEvent &event) {
    const std::optional<quint16> code =
        VirtualKeyTable::keyCode(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
    // A key without a code gives an empty optional, which differs from both constants, so it is
    // not taken.
    if (code != returnKeyCode && code != escapeKeyCode)
        return false;
    // Return in a text field is that field's action, which has just run.
    if (code == returnKeyCode && qobject_cast<QLineEdit *>(m_sheet->focusWidget()))
        return false;
    close();
    return true;
}

// Key presses reach the sheet itself when the focused control has ignored them. Returning true
// keeps QDialog from handling a taken key a second time.
bool ProjectSettingsViewController::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_sheet && event->type() == QEvent::KeyPress)
        return keyDown(*static_cast<QKeyEvent *>(event));
    return SettingsViewController::eventFilter(watched, event);
}
