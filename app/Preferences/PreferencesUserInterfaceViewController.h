#pragma once

#include "app/Preferences/PreferencesPane.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QSlider;

// The User Interface pane: how the note list shows its rows, the counters, the title rule, the
// window's layout and the tray icon. Each change is written at once and applied to the main
// window.
class PreferencesUserInterfaceViewController : public PreferencesPane {
    Q_OBJECT
public:
    PreferencesUserInterfaceViewController();
    ~PreferencesUserInterfaceViewController() override;

    // --- Controls ---
    QPointer<QSlider> cellSpacing;
    QPointer<QComboBox> previewFontSize;
    QPointer<QCheckBox> hideImagesPreview;
    QPointer<QCheckBox> hidePreview;
    QPointer<QCheckBox> hideCounters;
    QPointer<QCheckBox> hideDate;
    QPointer<QCheckBox> firstLineAsTitle;
    QPointer<QCheckBox> horizontalOrientation;
    QPointer<QCheckBox> showDockIcon;
    QPointer<QCheckBox> showInMenuBar;

    QSize preferredContentSize() const override { return {550, 460}; }
    void viewDidAppear() override;

    // --- Actions ---
    void changeCellSpacing();
    void changePreviewFontSize();
    void hideImagesPreviewChanged();
    void changePreview(QCheckBox *sender);
    void hideCountersChanged();
    void hideDateChanged();
    void firstLineAsTitleChanged();
    void horizontalOrientationChanged();
    void showDockIconChanged();
    void showInMenuBarChanged();

private:
    void buildView();
    static void reloadNoteList();
};
