/*
 * Builds the Advanced settings form once, in the constructor, and loads the stored values into it
 * each time the pane appears. User actions write the setting first and then ask the window
 * controller for a restart; the window icon is applied directly through the application delegate
 * instead. The trash action refuses a folder that would take in the library, and swaps the stored
 * bookmark along with the setting. The two resets delete files as well as stored state, and tell
 * the delegate before they restart.
 */
#include "app/Preferences/PreferencesAdvancedViewController.h"

#include "app/AppDelegate.h"
#include "app/Helpers/Alert.h"
#include "app/Helpers/FolderPanel.h"
#include "app/Preferences/PathControl.h"
#include "app/Preferences/PrefsWindowController.h"
#include "core/Business/Project.h"
#include "core/Business/SandboxBookmark.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/PathContainment.h"
#include "platform/StandardFolders.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QWidget>

const QList<LanguageType> &PreferencesAdvancedViewController::languages() {
    using L = LanguageType;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<LanguageType> list = {
        L::English, L::Russian,  L::Ukrainian, L::Arabic,   L::Chinese,  L::ChineseTraditional, L::Czech,
        L::Deutsch, L::Dutch,    L::French,    L::Hebrew,   L::Hindi,    L::Italian,            L::Japanese,
        L::Korean,  L::Persian,  L::Portuguese, L::PtBr,    L::Spanish,  L::Turkish,
    };
    return list;
}

QString PreferencesAdvancedViewController::designedVersionText() {
    return tr("Development build");
}

PreferencesAdvancedViewController::PreferencesAdvancedViewController(BundleInfo bundle) : m_bundle(std::move(bundle)) {
    buildView();
}

void PreferencesAdvancedViewController::buildView() {
    // As wide as the other panes.
    view()->setMinimumWidth(550);
    auto *form = new QFormLayout(view());
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    languagePopUp = new QComboBox;
    form->addRow(tr("Language:"), languagePopUp);
    // activated comes from the user's choice alone. Filling the pop-up in viewDidAppear()
    // therefore stores nothing and starts no restart, as currentIndexChanged would.
    connect(languagePopUp, &QComboBox::activated, this, &PreferencesAdvancedViewController::languageChosen);

    appearance = new QComboBox;
    appearance->addItems({tr("System"), tr("Light"), tr("Dark")});
    appearanceLabel = new QLabel(tr("Appearance:"));
    form->addRow(appearanceLabel, appearance);
    connect(appearance, &QComboBox::activated, this, &PreferencesAdvancedViewController::appearanceClick);

    dockIconFirst = new QRadioButton(tr("Quirnel"));
    dockIconSecond = new QRadioButton(tr("Classic"));
    // The ids given here reach dockIcon() as its tag and are stored as they are, so they must
    // agree with the test for 1 in viewDidAppear().
    dockIconGroup = new QButtonGroup(view());
    dockIconGroup->addButton(dockIconFirst, 0);
    dockIconGroup->addButton(dockIconSecond, 1);
    auto *icons = new QHBoxLayout;
    icons->addWidget(dockIconFirst);
    icons->addWidget(dockIconSecond);
    icons->addStretch();
    form->addRow(tr("Window icon:"), icons);
    connect(dockIconGroup, &QButtonGroup::idClicked, this, &PreferencesAdvancedViewController::dockIcon);

    auto *trashControl = new PathControl;
    trashPath = trashControl->field();
    changeTrashButton = trashControl->button();
    form->addRow(tr("Trash folder:"), trashControl);
    connect(changeTrashButton, &QPushButton::clicked, this, &PreferencesAdvancedViewController::trash);

    resetCachesButton = new QPushButton(tr("Delete Caches"));
    resetSettingsButton = new QPushButton(tr("Reset Settings"));
    auto *resets = new QHBoxLayout;
    resets->addWidget(resetCachesButton);
    resets->addWidget(resetSettingsButton);
    resets->addStretch();
    form->addRow(tr("Reset:"), resets);
    connect(resetCachesButton, &QPushButton::clicked, this, &PreferencesAdvancedViewController::resetCaches);
    connect(resetSettingsButton, &QPushButton::clicked, this, &PreferencesAdvancedViewController::resetSettings);

    // Stands until viewDidAppear() finds both version numbers in the bundle.
    version = new QLabel(designedVersionText());
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(tr("Version:"), version);
}

void PreferencesAdvancedViewController::viewDidAppear() {
    // Each language once: an item of the same title is replaced, not repeated.
    const int current = UserDefaultsManagement::defaultLanguage();
    // The check marks need the combo box's default model; with another model the names are still
    // listed, only without marks.
    auto *items = qobject_cast<QStandardItemModel *>(languagePopUp->model());
    QString inUse;
    for (const LanguageType language : languages()) {
        const QString name = description(language);
        // The 20 names are there already when the pane appears again. Each round then removes one
        // from the front and appends it: English goes from row 0 to row 19, and moves back to row
        // 0 as the other 19 follow, so the order holds.
        if (const int existing = languagePopUp->findText(name); existing >= 0)
            languagePopUp->removeItem(existing);
        languagePopUp->addItem(name);
        const bool checked = rawValue(language) == current;
        if (items)
            items->item(languagePopUp->count() - 1)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        // The name is remembered and not the row, as later rounds of a refill still shift the
        // rows.
        if (checked)
            inUse = name;
    }
    // No language chosen for a stored number outside the list.
    languagePopUp->setCurrentIndex(inUse.isEmpty() ? -1 : languagePopUp->findText(inUse));

    appearance->setCurrentIndex(rawValue(UserDefaultsManagement::appearanceType()));
    // Both parts are needed: "1.2" and "34" give "v1.2 build 34", while one alone leaves the label
    // as it was.
    if (!m_bundle.shortVersion.isEmpty() && !m_bundle.buildVersion.isEmpty())
        version->setText(QStringLiteral("v") + m_bundle.shortVersion + QStringLiteral(" build ") + m_bundle.buildVersion);
    (UserDefaultsManagement::dockIcon() == 1 ? dockIconSecond : dockIconFirst)->setChecked(true);
    // Without a default trash the field keeps its text.
    if (const auto defaultTrash = Storage::shared().getDefaultTrash())
        trashPath->setText(defaultTrash->url.toLocalFile());
}

// Callers write their settings before this call, so with no window controller the change is still
// stored and only the restart is left out.
void PreferencesAdvancedViewController::restart() {
    if (windowController())
        windowController()->restart();
}

void PreferencesAdvancedViewController::languageChosen() {
    const LanguageType language = languageTypeWithName(languagePopUp->currentText());
    // The choice is kept twice: as the number that viewDidAppear() compares with, and as a
    // language code in a list of one under "AppleLanguages".
    UserDefaultsManagement::setDefaultLanguage(rawValue(language));
    // Every write reaches the file at once.
    UserDefaultsManagement::shared().setValue(QStringLiteral("AppleLanguages"), QJsonArray{code(language)});
    restart();
}

void PreferencesAdvancedViewController::appearanceClick() {
    // The index is converted with a check, so one that matches no appearance stores nothing.
    // Picking the current item again also restarts, since activated fires for it too.
    if (const auto type = appearanceTypeFromRawValue(appearance->currentIndex()))
        UserDefaultsManagement::setAppearanceType(*type);
    restart();
}

void PreferencesAdvancedViewController::dockIcon(int tag) {
    UserDefaultsManagement::setDockIcon(tag);
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->loadDockIcon();
}

void PreferencesAdvancedViewController::trash() {
    const auto defaultTrash = Storage::shared().getDefaultTrash();
    // The panel starts at the present trash folder, or gets an empty path when there is none.
    // Without a choice nothing changes.
    const std::optional<QString> chosen =
        FolderPanel::chooseFolder(view(), defaultTrash ? defaultTrash->url.toLocalFile() : QString());
    if (!chosen)
        return;
    // Every note of the library would then be trash, and go for good when the trash is emptied.
    if (const auto library = UserDefaultsManagement::storageUrl();
        library && PathContainment::isSameOrInside(library->toLocalFile(), *chosen)) {
        // With the library in /home/u/Notes, choosing /home/u/Notes or /home/u ends here, while
        // /home/u/Notes/Trash goes through.
        Alert::show(QMessageBox::Critical, view(), tr("Trash folder not available"),
                    tr("The trash cannot be the notes folder or a folder that contains it."));
        return;
    }
    const QUrl folder = QUrl::fromLocalFile(*chosen);
    // The old bookmark is removed before the new one is stored. The other way round, choosing the
    // same folder again would drop the bookmark just made.
    SandboxBookmark &bookmarks = SandboxBookmark::sharedInstance();
    if (const auto stored = UserDefaultsManagement::trashURL())
        bookmarks.remove(*stored);
    bookmarks.store(folder);
    bookmarks.save();
    UserDefaultsManagement::setTrashURL(folder);
    trashPath->setText(*chosen);
    // The trash folder of the library is read at the next start.
    restart();
}

void PreferencesAdvancedViewController::resetCaches() {
    Storage &storage = Storage::shared();
    storage.removeCachedTree();
    // The flag is cleared for every project, also for one that has no cache file to delete.
    for (const auto &project : storage.getProjects()) {
        if (const auto cache = project->getCacheURL())
            QFile::remove(cache->toLocalFile());
        project->isReadyForCacheSaving = false;
    }
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->didResetCaches();
    restart();
}

void PreferencesAdvancedViewController::resetSettings() {
    // Two separate stores hold settings, and both are emptied before the files go.
    UserDefaultsManagement::global().removeAll();
    // Emptied in memory too, so that no later write brings an old key back.
    UserDefaultsManagement::shared().removeAll();
    const QString support = StandardFolders::applicationSupport();
    // A file that does not exist is no error here: QFile::remove() just returns false and the loop
    // goes on.
    for (const char *name : {"editors.settings", "notes.settings", "Bookmarks.dict"})
        QFile::remove(support + u'/' + QString::fromLatin1(name));
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->didResetSettings();
    restart();
}
