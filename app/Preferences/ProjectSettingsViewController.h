#pragma once

#include "app/Preferences/SettingsViewController.h"

#include <QPointer>

#include <memory>

class QAbstractButton;
class QCheckBox;
class QDialog;
class QKeyEvent;
class QPushButton;
class QRadioButton;
class QWidget;

// The settings sheet of one note folder: its order, whether its notes show in all notes, whether
// a note's first line is its title, whether nested folders' notes show with it, and for a
// top-level folder its git backup. Each change is saved at once and the main window's note list
// follows as the change needs; there is no cancel.
class ProjectSettingsViewController final : public SettingsViewController {
    Q_OBJECT
public:
    static constexpr int gitViewShownHeight = 150;

    // The sheet over `window`, not yet shown.
    explicit ProjectSettingsViewController(QWidget *window);
    ~ProjectSettingsViewController() override;

    QDialog *sheet() const;

    // --- Controls ---
    // The sort radios are named by their codes: "modificationDate", "creationDate", "title",
    // "none", "asc" and "desc".
    QPointer<QRadioButton> modificationDate;
    QPointer<QRadioButton> creationDate;
    QPointer<QRadioButton> titleButton;
    QPointer<QRadioButton> sortByGlobal;
    QPointer<QRadioButton> directionASC;
    QPointer<QRadioButton> directionDESC;
    QPointer<QCheckBox> showInAll;
    QPointer<QCheckBox> firstLineAsTitle;
    QPointer<QCheckBox> nestedFoldersContent;
    QPointer<QWidget> gitView;
    QPointer<QPushButton> closeButton;
    // 0 while the git settings are hidden.
    int gitViewHeight() const;

    // Hides the git settings; once, before the first load.
    void viewDidLoad() override;
    void present();
    // Fills the sheet for the folder.
    void load(const std::shared_ptr<Project> &folder);

    // --- Actions ---
    // The sender's name is the code stored.
    void sortBy(const QAbstractButton *sender);
    void sortDirection(const QAbstractButton *sender);
    void showNotesInMainList();
    void firstLineAsTitleChanged();
    void showNestedFoldersContent();
    void close();
    // Return (outside a text field, where it is the field's action) and Escape close the
    // sheet; true when the key was taken.
    bool keyDown(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildView();
    void setGitViewShown(bool shown);
    // A changed order or set of folders: the query again, the list again.
    void refreshList();

    QPointer<QDialog> m_sheet;
};
