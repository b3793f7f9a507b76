/*
 * Builds the General settings pane, fills its controls from the stored settings and writes a
 * setting back when the user changes its control. The constructor lays out the form and connects
 * the signals, viewDidLoad attaches the hot key recorders, and viewDidAppear reloads the other
 * values. The Qt signals connected here fire on user action, so reloading stores nothing. Some
 * changes go further than a setting: a new library folder also updates the bookmarks, may offer to
 * move the notes and asks the window controller to restart, and a new hot key replaces the old one
 * in the global monitor.
 */
#include "app/Preferences/PreferencesGeneralViewController.h"

#include "app/AppDelegate.h"
#include "app/EditorViewController.h"
#include "app/Helpers/Alert.h"
#include "app/Helpers/ApplicationVisibility.h"
#include "app/Helpers/FolderPanel.h"
#include "app/Helpers/GlobalShortcutMonitor.h"
#include "app/HotKeyActions.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHosts.h"
#include "app/Preferences/PathControl.h"
#include "app/Preferences/PrefsWindowController.h"
#include "app/Preferences/ShortcutRecorderView.h"
#include "core/Business/SandboxBookmark.h"
#include "core/UserDefaultsManagement.h"
#include "platform/PathContainment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

// A check box that writes its setting, true only when it is on, and nothing more.
QCheckBox *addCheckBox(QFormLayout *form, const QString &text, void (*write)(bool)) {
    // Created without a parent; adding the row hands the box to the widget that holds the form,
    // which then owns it.
    auto *box = new QCheckBox(text);
    form->addRow(QString(), box);
    // The signal is clicked and not toggled, because setChecked in viewDidAppear would set off
    // toggled and write the value straight back. The box is also the context object, so the
    // connection ends with it and the captured pointer cannot outlive it.
    QObject::connect(box, &QCheckBox::clicked, box, [box, write] { write(box->checkState() == Qt::Checked); });
    return box;
}

}

PreferencesGeneralViewController::PreferencesGeneralViewController() {
    buildView();
}

void PreferencesGeneralViewController::buildView() {
    auto *form = new QFormLayout(view());
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(6);

    // PathControl brings its own field and button. The pane only keeps QPointers to them, which
    // turn null once the widgets are destroyed.
    auto *storage = new PathControl;
    defaultStoragePath = storage->field();
    changeStorageButton = storage->button();
    form->addRow(tr("Library folder:"), storage);
    connect(changeStorageButton, &QPushButton::clicked, this, &PreferencesGeneralViewController::changeDefaultStorage);

    defaultExtension = new QComboBox;
    // The dot belongs to the item text but not to the stored setting: viewDidAppear puts it in
    // front before searching, and defaultExtensionChanged takes it off before storing. An item
    // without the dot would not be found again.
    for (const char *extension : {".md", ".markdown", ".txt"})
        defaultExtension->addItem(QString::fromLatin1(extension));
    form->addRow(tr("Extension of new notes:"), defaultExtension);
    // Qt emits activated when the user picks an item, even the one already selected, but not for
    // setCurrentIndex.
    connect(defaultExtension, &QComboBox::activated, this, &PreferencesGeneralViewController::defaultExtensionChanged);

    // Each item carries the raw value of its container, so items can be reordered or translated
    // without changing what is stored. The same holds for the naming schemes below.
    fileContainer = new QComboBox;
    fileContainer->addItem(tr("Plain text file"), rawValue(NoteContainer::none));
    fileContainer->addItem(tr("TextBundle"), rawValue(NoteContainer::textBundle));
    fileContainer->addItem(tr("TextBundle, version 2"), rawValue(NoteContainer::textBundleV2));
    fileContainer->addItem(tr("Encrypted pack"), rawValue(NoteContainer::encryptedTextPack));
    form->addRow(tr("Store new notes as:"), fileContainer);
    connect(fileContainer, &QComboBox::activated, this, &PreferencesGeneralViewController::fileContainerChanged);

    filesNaming = new QComboBox;
    filesNaming->addItem(tr("Random name (UUID)"), rawValue(SettingsFilesNaming::uuid));
    filesNaming->addItem(tr("Follow the title"), rawValue(SettingsFilesNaming::autoRename));
    filesNaming->addItem(tr("\"Untitled Note\""), rawValue(SettingsFilesNaming::untitledNote));
    filesNaming->addItem(tr("Date (20240305140709)"), rawValue(SettingsFilesNaming::date));
    filesNaming->addItem(tr("Date and time (2024-03-05 02.07.09 PM)"), rawValue(SettingsFilesNaming::altDate));
    filesNaming->addItem(tr("Follow the title while the note is new"), rawValue(SettingsFilesNaming::autoRenameNew));
    form->addRow(tr("Name new note files:"), filesNaming);
    connect(filesNaming, &QComboBox::activated, this, &PreferencesGeneralViewController::filesNamingChanged);

    externalEditorApp = new QLineEdit;
    externalEditorApp->setObjectName(QStringLiteral("openInExternalEditor"));
    form->addRow(tr("External editor:"), externalEditorApp);
    // Fires at each edit by the user, so the text is stored while it is being typed. Return only
    // stores the same text once more.
    connect(externalEditorApp, &QLineEdit::textEdited, this, &PreferencesGeneralViewController::externalEditor);
    connect(externalEditorApp, &QLineEdit::returnPressed, this, &PreferencesGeneralViewController::externalEditor);

    searchFocusOnESC = addCheckBox(form, tr("Esc moves the focus to the search field"),
                                   &UserDefaultsManagement::setShouldFocusSearchOnESCKeyDown);
    automaticConflictsResolution = addCheckBox(form, tr("Keep conflicting versions as copies beside the note"),
                                               &UserDefaultsManagement::setAutomaticConflictsResolution);
    saveTextBundleMetaData = addCheckBox(form, tr("Keep the dates of TextBundle notes in their info.json"),
                                         &UserDefaultsManagement::setUseTextBundleMetaToStoreDates);
    textMatchAutoSelection = addCheckBox(form, tr("Select the note whose title matches the search"),
                                         &UserDefaultsManagement::setTextMatchAutoSelection);
    // Not made with addCheckBox, because storing is not enough here: the slot must also update the
    // windows that already exist.
    hideOnDeactivate = new QCheckBox(tr("Hide the windows when another program is in front"));
    form->addRow(QString(), hideOnDeactivate);
    connect(hideOnDeactivate, &QCheckBox::clicked, this, &PreferencesGeneralViewController::changeHideOnDeactivate);

    auto *hotKeys = new QLabel(tr("System-wide hot keys"));
    QFont bold = hotKeys->font();
    bold.setBold(true);
    hotKeys->setFont(bold);
    form->addRow(hotKeys);
    newNoteshortcutView = new ShortcutRecorderView;
    form->addRow(tr("New note from the clipboard:"), newNoteshortcutView);
    searchNotesShortcut = new ShortcutRecorderView;
    form->addRow(tr("Search notes:"), searchNotesShortcut);
    quickNote = new ShortcutRecorderView;
    form->addRow(tr("Quick note:"), quickNote);
    activateShortcut = new ShortcutRecorderView;
    form->addRow(tr("Bring Quirnel forward:"), activateShortcut);
}

// Maps a role to its recorder. initShortcuts uses the result without a null check, so a role added
// to hotKeyRoles needs a case here and a control in buildView.
ShortcutRecorderView *PreferencesGeneralViewController::recorder(HotKeyRole role) const {
    switch (role) {
    case HotKeyRole::newNote:
        return newNoteshortcutView;
    case HotKeyRole::search:
        return searchNotesShortcut;
    case HotKeyRole::quickNote:
        return quickNote;
    case HotKeyRole::activate:
        return activateShortcut;
    }
    return nullptr;
}

void PreferencesGeneralViewController::viewDidLoad() {
    initShortcuts();
}

void PreferencesGeneralViewController::viewDidAppear() {
    if (windowController())
        windowController()->window()->setWindowTitle(tr("Settings"));
    externalEditorApp->setText(UserDefaultsManagement::externalEditor());
    // Without a library folder the field keeps the text it had.
    if (const auto library = UserDefaultsManagement::storageUrl())
        defaultStoragePath->setText(library->toLocalFile());
    searchFocusOnESC->setChecked(UserDefaultsManagement::shouldFocusSearchOnESCKeyDown());
    // findData gives -1 for a value that no item carries, and index -1 leaves the box with nothing
    // selected instead of showing a wrong choice.
    fileContainer->setCurrentIndex(fileContainer->findData(rawValue(UserDefaultsManagement::fileContainer())));
    filesNaming->setCurrentIndex(filesNaming->findData(rawValue(UserDefaultsManagement::naming())));
    // A stored "md" is searched as ".md", which is the first item, so index 0 is selected.
    defaultExtension->setCurrentIndex(defaultExtension->findText(u'.' + UserDefaultsManagement::noteExtension()));
    automaticConflictsResolution->setChecked(UserDefaultsManagement::automaticConflictsResolution());
    saveTextBundleMetaData->setChecked(UserDefaultsManagement::useTextBundleMetaToStoreDates());
    textMatchAutoSelection->setChecked(UserDefaultsManagement::textMatchAutoSelection());
    hideOnDeactivate->setChecked(UserDefaultsManagement::hideOnDeactivate());
}

void PreferencesGeneralViewController::externalEditor() {
    UserDefaultsManagement::setExternalEditor(externalEditorApp->text());
}

// Stores the extension without its dot, so ".markdown" becomes "markdown". The file format is set
// to Markdown for each of the choices, ".txt" included.
void PreferencesGeneralViewController::defaultExtensionChanged() {
    UserDefaultsManagement::setNoteExtension(defaultExtension->currentText().remove(u'.'));
    UserDefaultsManagement::setFileFormat(NoteType::Markdown);
}

void PreferencesGeneralViewController::fileContainerChanged() {
    bool number = false;
    // With no item selected the data is an invalid QVariant and toInt returns 0. The flag tells
    // this 0 from a real raw value, and the optional rejects numbers that match no container. Both
    // must hold before anything is stored.
    const int tag = fileContainer->currentData().toInt(&number);
    if (const auto container = noteContainerFromRawValue(tag); number && container)
        UserDefaultsManagement::setFileContainer(*container);
}

void PreferencesGeneralViewController::filesNamingChanged() {
    bool number = false;
    const int tag = filesNaming->currentData().toInt(&number);
    if (const auto naming = settingsFilesNamingFromRawValue(tag); number && naming)
        UserDefaultsManagement::setNaming(*naming);
}

void PreferencesGeneralViewController::changeHideOnDeactivate() {
    UserDefaultsManagement::setHideOnDeactivate(hideOnDeactivate->checkState() == Qt::Checked);
    // The windows get the value as the settings now report it, so both agree.
    const bool hides = UserDefaultsManagement::hideOnDeactivate();
    // The tray icon has no window of its own here, so nothing needs leaving out.
    for (QWidget *window : ApplicationVisibility::windows())
        ApplicationVisibility::setHidesOnDeactivate(window, hides);
}

// Order matters here. The panel comes first, and cancelling it leaves everything as it was. Then
// the bookmarks and settings switch to the new folder, and only after that come the offer to move
// the notes and the restart.
void PreferencesGeneralViewController::changeDefaultStorage() {
    const std::optional<QUrl> before = UserDefaultsManagement::storageUrl();
    const std::optional<QString> chosen =
        FolderPanel::chooseFolder(view(), before ? before->toLocalFile() : QString());
    if (!chosen)
        return;
    // Read after the panel has closed, and kept as a copy: the settings are overwritten below, but
    // the offer to move the notes still needs the old folder.
    const std::optional<QUrl> current = UserDefaultsManagement::storageUrl();
    if (!current)
        return;
    const QUrl destination = QUrl::fromLocalFile(*chosen);

    SandboxBookmark &bookmarks = SandboxBookmark::sharedInstance();
    bookmarks.remove(*current);
    bookmarks.store(destination);
    bookmarks.save();
    UserDefaultsManagement::setStorageType(StorageType::custom);
    UserDefaultsManagement::setCustomStoragePath(*chosen);
    defaultStoragePath->setText(*chosen);

    // A folder inside the library would receive the notes into itself: no offer then.
    const QString currentPath = current->toLocalFile();
    // The first test also accepts the library folder itself, so the second one takes that case out
    // again. With the library at /data/notes, choosing /data/notes/old gives true and no offer,
    // while /data/notes gives false because both resolved paths are equal.
    const bool nested = PathContainment::isSameOrInside(*chosen, currentPath)
        && PathContainment::resolvedPath(*chosen) != PathContainment::resolvedPath(currentPath);
    if (AppDelegate *delegate = AppDelegate::shared(); delegate && !nested)
        delegate->promptToMoveDatabase(*current, destination, tr("Do you want to move current notes in the new destination?"));
    if (windowController())
        windowController()->restart();
}

// Does nothing until the main window and its editor exist; the recorders then stay without stored
// values and without a callback.
void PreferencesGeneralViewController::initShortcuts() {
    if (!AppDelegate::mainWindowController || !MainWindowController::shared() || !mainWindowHost<EditorViewController>())
        return;
    for (const HotKeyRole role : hotKeyRoles) {
        ShortcutRecorderView *view = recorder(role);
        // Filled before the callback is assigned below, so showing the stored hot key for the
        // first time does not run shortcutChanged.
        view->setShortcutValue(storedShortcut(role));
        view->shortcutValidator.allowAnyShortcutWithOptionModifier = true;
        // The role is captured by value, as the loop variable is gone by the time the user records
        // something.
        view->shortcutValueChange = [this, role](ShortcutRecorderView *sender) { shortcutChanged(role, *sender); };
    }
}

void PreferencesGeneralViewController::shortcutChanged(HotKeyRole role, const ShortcutRecorderView &sender) {
    GlobalShortcutMonitor &monitor = GlobalShortcutMonitor::shared();
    // Must come before storeShortcut: the old hot key is known only from the settings, and once it
    // is overwritten the monitor could not be told which one to drop. Going from Ctrl+Alt+N to
    // Ctrl+Alt+M unregisters N, stores M, then registers M.
    monitor.unregisterShortcut(storedShortcut(role));
    const std::optional<GlobalShortcut> value = sender.shortcutValue();
    // An empty recorder means the user cleared the hot key. The role is stored as having none, and
    // there is nothing to register.
    if (!value) {
        storeShortcut(role, std::nullopt);
        return;
    }
    storeShortcut(role, value);
    // Stored all the same, so the user sees the choice again; but it must not look alive.
    if (!monitor.registerShortcut(value, hotKeyAction(role)))
        Alert::show(QMessageBox::Warning, view(), tr("The shortcut cannot be used"),
                    tr("Another role or another program already uses it."));
}
