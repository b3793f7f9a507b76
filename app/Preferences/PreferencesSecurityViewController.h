#pragma once

#include "app/Preferences/PreferencesPane.h"

#include <QPointer>

#include <memory>

class MasterPasswordViewController;
class QCheckBox;
class QPushButton;

// The Security pane: when unlocked notes are locked again, the biometric switch (never
// available here) and the master-password sheet.
class PreferencesSecurityViewController : public PreferencesPane {
    Q_OBJECT
public:
    PreferencesSecurityViewController();
    ~PreferencesSecurityViewController() override;

    // --- Controls ---
    QPointer<QCheckBox> lockOnSleep;
    QPointer<QCheckBox> lockOnScreenActivated;
    QPointer<QCheckBox> lockWhenFastUser;
    QPointer<QCheckBox> allowTouchID;
    QPointer<QPushButton> masterPassword;

    // The sheet last opened; a new one each time.
    MasterPasswordViewController *masterPasswordSheet() const { return m_sheet.get(); }

    // Whether biometrics could stand in for the master password: never on this system.
    static bool canEvaluateBiometrics() { return false; }

    void viewDidLoad() override;
    QSize preferredContentSize() const override { return {550, 352}; }

    // --- Actions ---
    void lockOnSleepChanged();
    void lockOnScreenActivatedChanged();
    void lockWhenSwitched();
    void allowTouchIDChanged();
    void openMasterPasswordWindow();

private:
    void buildView();

    std::unique_ptr<MasterPasswordViewController> m_sheet;
};
