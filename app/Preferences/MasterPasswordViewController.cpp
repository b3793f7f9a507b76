/*
 * Runs a window-modal sheet for setting or replacing the master password in the keychain, together
 * with its hint. present() opens the dialog and then fills it: the stored hint is shown, and the
 * keychain is read to decide whether the row for the current password appears. change() reads the
 * keychain again instead of relying on that first look, runs its checks one after another, and
 * saves the password before the hint. A failed step shows an alert over the sheet and returns, so
 * the sheet is accepted only after both were written.
 */
#include "app/Preferences/MasterPasswordViewController.h"

#include "app/Helpers/Alert.h"
#include "core/KeychainConfiguration.h"
#include "core/KeychainError.h"
#include "core/KeychainPasswordItem.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both the look in viewDidAppear() and the write in change() build their item here, so they
// address the same keychain entry.
KeychainPasswordItem masterPasswordItem() {
    return KeychainPasswordItem(KeychainConfiguration::serviceName(), KeychainConfiguration::masterPasswordAccount(),
                                KeychainConfiguration::accessGroup());
}

QLineEdit *passwordField() {
    auto *field = new QLineEdit;
    field->setEchoMode(QLineEdit::Password);
    return field;
}

}

MasterPasswordViewController::MasterPasswordViewController(QWidget *window) : m_sheet(new QDialog(window)) {
    m_sheet->setObjectName(QStringLiteral("masterPasswordSheet"));
    m_sheet->setWindowTitle(tr("Master Password"));
    // Blocks the window underneath while the sheet is open, not the whole application.
    m_sheet->setWindowModality(Qt::WindowModal);
    hint = new QLineEdit;
    currentPassword = passwordField();
    newPassword = passwordField();
    repeatedPassword = passwordField();

    m_form = new QFormLayout;
    m_form->addRow(tr("Current password:"), currentPassword);
    m_form->addRow(tr("New password:"), newPassword);
    m_form->addRow(tr("Repeat the new password:"), repeatedPassword);
    m_form->addRow(tr("Hint:"), hint);
    // In the sheet before the default is set: a button outside a dialog cannot be its default,
    // and Return would then press the first button, Cancel.
    auto *buttons = new QDialogButtonBox(m_sheet);
    closeButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    // The box's own accepted signal stays unconnected: a click has to pass the checks in change()
    // before the sheet may be accepted.
    changeButton = buttons->addButton(tr("Change"), QDialogButtonBox::AcceptRole);
    changeButton->setDefault(true);
    auto *layout = new QVBoxLayout(m_sheet);
    // The fields were made without a parent. Adding the form to the sheet's layout hands them to
    // the dialog, which deletes them with itself.
    layout->addLayout(m_form);
    layout->addWidget(buttons);
    m_sheet->setFixedWidth(420);

    // Esc closes the sheet as Cancel does.
    connect(changeButton, &QPushButton::clicked, this, &MasterPasswordViewController::change);
    connect(closeButton, &QPushButton::clicked, this, &MasterPasswordViewController::close);
}

MasterPasswordViewController::~MasterPasswordViewController() {
    // The sheet is a child of the window, which may be destroyed first. The QPointer is then null
    // and the delete does nothing.
    delete m_sheet;
}

QDialog *MasterPasswordViewController::sheet() const {
    return m_sheet;
}

void MasterPasswordViewController::present() {
    // open() returns at once instead of waiting for the sheet to close, so the fields are filled
    // right after it.
    m_sheet->open();
    viewDidAppear();
}

void MasterPasswordViewController::viewDidAppear() {
    hint->setText(UserDefaultsManagement::masterPasswordHint());
    // Without a kept password the current one is not asked for; a store that cannot be read
    // keeps the field, as the change then refuses.
    bool kept = true;
    try {
        // An empty stored password counts as none, just as it does in change().
        kept = !masterPasswordItem().readPassword().isEmpty();
    } catch (const KeychainError &error) {
        kept = error.kind() != KeychainError::Kind::noPassword;
    }
    m_form->setRowVisible(currentPassword, kept);
    // Runs after the row is shown or hidden. The width is fixed, so only the height follows.
    m_sheet->adjustSize();
    (kept ? currentPassword : newPassword)->setFocus(Qt::OtherFocusReason);
}

void MasterPasswordViewController::change() {
    KeychainPasswordItem item = masterPasswordItem();
    QString kept;
    try {
        kept = item.readPassword();
    } catch (const KeychainError &error) {
        // Only a missing item means that none is set; a locked store must not let anyone at the
        // window replace the password.
        if (error.kind() != KeychainError::Kind::noPassword) {
            Alert::show(QMessageBox::Critical, m_sheet, tr("The master password cannot be read"),
                        QString::fromUtf8(error.what()));
            return;
        }
    }
    // With nothing kept the check is skipped, as the row was hidden. Otherwise the match is exact,
    // including case and spaces.
    if (!kept.isEmpty() && currentPassword->text() != kept) {
        wrongCurrentPassword();
        return;
    }
    // Comes before the test for emptiness: "abc" repeated as "" is reported as a wrong repeat,
    // while two empty fields match here and are caught below.
    if (newPassword->text() != repeatedPassword->text()) {
        wrongRepeatAlert();
        return;
    }
    if (newPassword->text().isEmpty()) {
        emptyPassword();
        return;
    }
    try {
        item.savePassword(newPassword->text());
    } catch (const KeychainError &error) {
        Log::line(QStringLiteral("Master password saving error: ") + QString::fromUtf8(error.what()));
        Alert::show(QMessageBox::Critical, m_sheet, tr("The master password cannot be saved"),
                    QString::fromUtf8(error.what()));
        return;
    }
    // Written only once the password is saved, so a failed save leaves the old hint beside the old
    // password. An empty hint is stored too.
    UserDefaultsManagement::setMasterPasswordHint(hint->text());
    m_sheet->accept();
}

void MasterPasswordViewController::close() {
    m_sheet->reject();
}

void MasterPasswordViewController::wrongCurrentPassword() {
    Alert::show(QMessageBox::Critical, m_sheet, tr("Current password does not match with password in keychain"),
                tr("Please try again"));
}

void MasterPasswordViewController::wrongRepeatAlert() {
    Alert::show(QMessageBox::Critical, m_sheet, tr("Wrong repeated password"), tr("Please try again"));
}

void MasterPasswordViewController::emptyPassword() {
    Alert::show(QMessageBox::Critical, m_sheet, tr("Empty password"), tr("Please try again"));
}
