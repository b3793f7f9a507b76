#include "app/Preferences/PreferencesSecurityViewController.h"

#include "app/Preferences/MasterPasswordViewController.h"
#include "core/UserDefaultsManagement.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {
bool isOn(const QCheckBox *box) {
    return box->checkState() == Qt::Checked;
}
}

PreferencesSecurityViewController::PreferencesSecurityViewController() {
    buildView();
}

PreferencesSecurityViewController::~PreferencesSecurityViewController() = default;

void PreferencesSecurityViewController::buildView() {
    auto *layout = new QVBoxLayout(view());
    auto *heading = new QLabel(tr("Lock unlocked notes again:"));
    layout->addWidget(heading);
    lockOnSleep = new QCheckBox(tr("When the computer goes to sleep"));
    lockOnScreenActivated = new QCheckBox(tr("When the screen is locked"));
    lockWhenFastUser = new QCheckBox(tr("When another user takes over the session"));
    for (QCheckBox *box : {lockOnSleep.data(), lockOnScreenActivated.data(), lockWhenFastUser.data()})
        layout->addWidget(box);
    layout->addSpacing(12);
    allowTouchID = new QCheckBox(tr("Unlock with biometrics instead of the master password"));
    layout->addWidget(allowTouchID);
    layout->addSpacing(12);
    masterPassword = new QPushButton(tr("Master Password…"));
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(masterPassword);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    layout->addStretch();

    connect(lockOnSleep, &QCheckBox::clicked, this, &PreferencesSecurityViewController::lockOnSleepChanged);
    connect(lockOnScreenActivated, &QCheckBox::clicked, this,
            &PreferencesSecurityViewController::lockOnScreenActivatedChanged);
    connect(lockWhenFastUser, &QCheckBox::clicked, this, &PreferencesSecurityViewController::lockWhenSwitched);
    connect(allowTouchID, &QCheckBox::clicked, this, &PreferencesSecurityViewController::allowTouchIDChanged);
    connect(masterPassword, &QPushButton::clicked, this, &PreferencesSecurityViewController::openMasterPasswordWindow);
}

void PreferencesSecurityViewController::viewDidLoad() {
    lockOnSleep->setChecked(UserDefaultsManagement::lockOnSleep());
    lockOnScreenActivated->setChecked(UserDefaultsManagement::lockOnScreenActivated());
    lockWhenFastUser->setChecked(UserDefaultsManagement::lockOnUserSwitch());
    allowTouchID->setChecked(UserDefaultsManagement::allowTouchID());
    allowTouchID->setEnabled(true);
    // The master password is set here whatever unlocks the notes later.
    masterPassword->setEnabled(true);
    if (!canEvaluateBiometrics()) {
        allowTouchID->setEnabled(false);
        allowTouchID->setChecked(false);
    }
}

void PreferencesSecurityViewController::lockOnSleepChanged() {
    UserDefaultsManagement::setLockOnSleep(isOn(lockOnSleep));
}

void PreferencesSecurityViewController::lockOnScreenActivatedChanged() {
    UserDefaultsManagement::setLockOnScreenActivated(isOn(lockOnScreenActivated));
}

void PreferencesSecurityViewController::lockWhenSwitched() {
    UserDefaultsManagement::setLockOnUserSwitch(isOn(lockWhenFastUser));
}

void PreferencesSecurityViewController::allowTouchIDChanged() {
    UserDefaultsManagement::setAllowTouchID(isOn(allowTouchID));
}

void PreferencesSecurityViewController::openMasterPasswordWindow() {
    m_sheet = std::make_unique<MasterPasswordViewController>(view()->window());
    m_sheet->present();
}
