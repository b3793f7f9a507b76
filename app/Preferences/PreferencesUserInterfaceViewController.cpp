#include "app/Preferences/PreferencesUserInterfaceViewController.h"

#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHosts.h"
#include "app/Preferences/PrefsWindowController.h"
#include "app/Preferences/SettingsHost.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/MainQueue.h"
#include "core/UserDefaultsManagement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QSlider>

namespace {

bool isOn(const QCheckBox *box) {
    return box->checkState() == Qt::Checked;
}

}

PreferencesUserInterfaceViewController::PreferencesUserInterfaceViewController() {
    buildView();
}

PreferencesUserInterfaceViewController::~PreferencesUserInterfaceViewController() = default;

void PreferencesUserInterfaceViewController::buildView() {
    auto *form = new QFormLayout(view());
    cellSpacing = new QSlider(Qt::Horizontal);
    cellSpacing->setRange(0, 60);
    form->addRow(tr("Row spacing:"), cellSpacing);
    previewFontSize = new QComboBox;
    for (const int size : {9, 10, 11, 12, 13, 14, 15, 16, 18})
        previewFontSize->addItem(QString::number(size), size);
    form->addRow(tr("Preview font size:"), previewFontSize);

    hideImagesPreview = new QCheckBox(tr("Hide image thumbnails"));
    hidePreview = new QCheckBox(tr("Hide the preview line"));
    hideDate = new QCheckBox(tr("Hide the date"));
    hideCounters = new QCheckBox(tr("Hide the word and note counters"));
    firstLineAsTitle = new QCheckBox(tr("Use the first line as title"));
    horizontalOrientation = new QCheckBox(tr("Horizontal layout (restarts Quirnel)"));
    showDockIcon = new QCheckBox(tr("Show the window icon in the task bar"));
    showInMenuBar = new QCheckBox(tr("Show the tray icon"));
    for (QCheckBox *box : {hideImagesPreview.data(), hidePreview.data(), hideDate.data(), hideCounters.data(),
                           firstLineAsTitle.data(), horizontalOrientation.data(), showDockIcon.data(),
                           showInMenuBar.data()})
        form->addRow(QString(), box);

    // The slider's value is the setting; the action then re-applies the row height.
    connect(cellSpacing, &QSlider::valueChanged, this, [this](int value) {
        UserDefaultsManagement::setCellSpacing(value);
        changeCellSpacing();
    });
    connect(previewFontSize, &QComboBox::activated, this, &PreferencesUserInterfaceViewController::changePreviewFontSize);
    connect(hideImagesPreview, &QCheckBox::clicked, this, &PreferencesUserInterfaceViewController::hideImagesPreviewChanged);
    connect(hidePreview, &QCheckBox::clicked, this, [this] { changePreview(hidePreview); });
    connect(hideCounters, &QCheckBox::clicked, this, &PreferencesUserInterfaceViewController::hideCountersChanged);
    connect(hideDate, &QCheckBox::clicked, this, &PreferencesUserInterfaceViewController::hideDateChanged);
    connect(firstLineAsTitle, &QCheckBox::clicked, this, &PreferencesUserInterfaceViewController::firstLineAsTitleChanged);
    connect(horizontalOrientation, &QCheckBox::clicked, this,
            &PreferencesUserInterfaceViewController::horizontalOrientationChanged);
    connect(showDockIcon, &QCheckBox::clicked, this, &PreferencesUserInterfaceViewController::showDockIconChanged);
    connect(showInMenuBar, &QCheckBox::clicked, this, &PreferencesUserInterfaceViewController::showInMenuBarChanged);
}

void PreferencesUserInterfaceViewController::viewDidAppear() {
    QWidget *window = view()->window();
    if (!window || window == view())
        return;
    window->setWindowTitle(tr("Settings"));
    const QSignalBlocker blockSpacing(cellSpacing);
    hidePreview->setChecked(UserDefaultsManagement::hidePreview());
    cellSpacing->setValue(UserDefaultsManagement::cellSpacing());
    showDockIcon->setChecked(UserDefaultsManagement::showDockIcon());
    showInMenuBar->setChecked(UserDefaultsManagement::showInMenuBar());
    // A stored size no item carries selects none.
    previewFontSize->setCurrentIndex(previewFontSize->findData(UserDefaultsManagement::previewFontSize()));
    hideImagesPreview->setChecked(UserDefaultsManagement::hidePreviewImages());
    hideCounters->setChecked(UserDefaultsManagement::hideCounters());
    hideDate->setChecked(UserDefaultsManagement::hideDate());
    firstLineAsTitle->setChecked(UserDefaultsManagement::firstLineAsTitle());
    horizontalOrientation->setChecked(UserDefaultsManagement::horizontalOrientation());
}

void PreferencesUserInterfaceViewController::reloadNoteList() {
    if (SettingsHost *main = mainWindowHost<SettingsHost>())
        main->reloadNoteList();
}

void PreferencesUserInterfaceViewController::changeCellSpacing() {
    if (SettingsHost *main = mainWindowHost<SettingsHost>())
        main->setTableRowHeight();
}

void PreferencesUserInterfaceViewController::changePreviewFontSize() {
    if (previewFontSize->currentIndex() < 0)
        return;
    UserDefaultsManagement::setPreviewFontSize(previewFontSize->currentData().toInt());
    reloadNoteList();
}

void PreferencesUserInterfaceViewController::hideImagesPreviewChanged() {
    UserDefaultsManagement::setHidePreviewImages(isOn(hideImagesPreview));
    reloadNoteList();
}

void PreferencesUserInterfaceViewController::changePreview(QCheckBox *sender) {
    UserDefaultsManagement::setHidePreview(sender && isOn(sender));
    reloadNoteList();
}

void PreferencesUserInterfaceViewController::hideCountersChanged() {
    UserDefaultsManagement::setHideCounters(isOn(hideCounters));
    if (SettingsHost *main = mainWindowHost<SettingsHost>())
        main->updateCounterVisibility();
}

void PreferencesUserInterfaceViewController::hideDateChanged() {
    UserDefaultsManagement::setHideDate(isOn(hideDate));
    reloadNoteList();
}

void PreferencesUserInterfaceViewController::firstLineAsTitleChanged() {
    UserDefaultsManagement::setFirstLineAsTitle(isOn(firstLineAsTitle));
    // A snapshot: background loading may change the registry meanwhile.
    for (const auto &note : Storage::shared().noteList())
        note->invalidateCache();
    reloadNoteList();
}

void PreferencesUserInterfaceViewController::horizontalOrientationChanged() {
    UserDefaultsManagement::setHorizontalOrientation(isOn(horizontalOrientation));
    // A new copy started now would find this one running and hand itself over: the clean
    // restart quits first and then starts it.
    if (windowController())
        windowController()->restart();
}

void PreferencesUserInterfaceViewController::showDockIconChanged() {
    const bool on = isOn(showDockIcon);
    UserDefaultsManagement::setShowDockIcon(on);
    if (!on && !UserDefaultsManagement::showInMenuBar()) {
        UserDefaultsManagement::setShowInMenuBar(true);
        showInMenuBar->setChecked(true);
        if (AppDelegate *app = AppDelegate::shared())
            app->addMenuBar();
    }
    MainQueue::async([] {
        if (MainWindowController *main = AppDelegate::mainWindowController; main && main->window()) {
            main->window()->raise();
            main->window()->activateWindow();
        }
    });
}

void PreferencesUserInterfaceViewController::showInMenuBarChanged() {
    const bool on = isOn(showInMenuBar);
    UserDefaultsManagement::setShowInMenuBar(on);
    AppDelegate *app = AppDelegate::shared();
    if (!app)
        return;
    if (on) {
        app->addMenuBar();
        return;
    }
    app->removeMenuBar();
    if (!UserDefaultsManagement::showDockIcon()) {
        UserDefaultsManagement::setShowDockIcon(true);
        showDockIcon->setChecked(true);
    }
}
