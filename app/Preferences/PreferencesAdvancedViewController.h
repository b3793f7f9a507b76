#pragma once

#include "app/Helpers/BundleInfo.h"
#include "app/Preferences/PreferencesPane.h"
#include "core/Business/LanguageType.h"

#include <QList>
#include <QPointer>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Advanced pane: interface language, appearance, window icon, trash folder, the two
// resets and the version. Every change but the icon ends with a restart.
class PreferencesAdvancedViewController : public PreferencesPane {
    Q_OBJECT
public:
    explicit PreferencesAdvancedViewController(BundleInfo bundle = BundleInfo::main());

    // The languages in the order the pop-up lists them.
    static const QList<LanguageType> &languages();
    // The version line while the build gives no build number.
    static QString designedVersionText();

    // --- Controls ---
    QPointer<QComboBox> languagePopUp;
    QPointer<QLabel> version;
    // Items in the order system, light, dark: the index is the raw value.
    QPointer<QComboBox> appearance;
    QPointer<QLabel> appearanceLabel;
    QPointer<QRadioButton> dockIconFirst;  // id 0 in dockIconGroup
    QPointer<QRadioButton> dockIconSecond; // id 1
    QPointer<QButtonGroup> dockIconGroup;
    QPointer<QLineEdit> trashPath;
    QPointer<QPushButton> changeTrashButton;
    QPointer<QPushButton> resetCachesButton;
    QPointer<QPushButton> resetSettingsButton;

    void viewDidAppear() override;

    // --- Actions ---
    void languageChosen();
    void appearanceClick();
    void dockIcon(int tag);
    void trash();
    void resetCaches();
    void resetSettings();

private:
    void buildView();
    void restart();

    BundleInfo m_bundle;
};
