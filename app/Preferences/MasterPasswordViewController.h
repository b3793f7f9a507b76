#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// The sheet that sets or changes the master password kept in the secret store, and its hint.
// Notes encrypted already are not touched.
class MasterPasswordViewController : public QObject {
    Q_OBJECT
public:
    // A sheet over `window`.
    explicit MasterPasswordViewController(QWidget *window);
    ~MasterPasswordViewController() override;

    QDialog *sheet() const;

    // --- Controls ---
    QPointer<QLineEdit> hint;
    QPointer<QLineEdit> currentPassword;
    QPointer<QLineEdit> newPassword;
    QPointer<QLineEdit> repeatedPassword;
    QPointer<QPushButton> changeButton;
    QPointer<QPushButton> closeButton;

    // Opens the sheet; it shows the stored hint, and asks for the current password only when
    // one is kept.
    void present();
    // Checks the fields in order, stores the password and the hint, and closes the sheet; on a
    // failure an alert says why and the sheet stays open as it is.
    void change();
    // Closes the sheet; nothing changes.
    void close();

    void wrongCurrentPassword();
    void wrongRepeatAlert();
    void emptyPassword();

private:
    void viewDidAppear();

    QPointer<QDialog> m_sheet;
    QFormLayout *m_form = nullptr;
};
