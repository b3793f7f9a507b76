#pragma once

#include "app/Extensions/HotKeyRole.h"
#include "app/Preferences/PreferencesPane.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class ShortcutRecorderView;

// The General pane: the library folder, how new notes are stored and named, the external
// editor, four switches and the four system-wide hot keys.
class PreferencesGeneralViewController : public PreferencesPane {
    Q_OBJECT
public:
    PreferencesGeneralViewController();

    // --- Controls ---
    QPointer<QLineEdit> externalEditorApp;
    QPointer<ShortcutRecorderView> newNoteshortcutView;
    QPointer<ShortcutRecorderView> searchNotesShortcut;
    QPointer<ShortcutRecorderView> activateShortcut;
    QPointer<ShortcutRecorderView> quickNote;
    // Shows the library folder; the button beside it changes it.
    QPointer<QLineEdit> defaultStoragePath;
    QPointer<QPushButton> changeStorageButton;
    QPointer<QCheckBox> searchFocusOnESC;
    // Items titled "." and an extension.
    QPointer<QComboBox> defaultExtension;
    // Item data: the raw values of the containers and of the naming schemes.
    QPointer<QComboBox> fileContainer;
    QPointer<QComboBox> filesNaming;
    QPointer<QCheckBox> automaticConflictsResolution;
    QPointer<QCheckBox> saveTextBundleMetaData;
    QPointer<QCheckBox> textMatchAutoSelection;
    QPointer<QCheckBox> hideOnDeactivate;

    ShortcutRecorderView *recorder(HotKeyRole role) const;

    void viewDidLoad() override;
    void viewDidAppear() override;
    QSize preferredContentSize() const override { return {550, 481}; }

    // --- Actions ---
    void externalEditor();
    void defaultExtensionChanged();
    void fileContainerChanged();
    void filesNamingChanged();
    void changeHideOnDeactivate();
    void changeDefaultStorage();

private:
    void buildView();
    void initShortcuts();
    // The recorder's change: the old hot key goes, the new one is stored and registered.
    void shortcutChanged(HotKeyRole role, const ShortcutRecorderView &recorder);
};
