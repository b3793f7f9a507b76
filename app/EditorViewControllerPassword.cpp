// The master password: the one sheet that asks for it.
#include "app/EditorViewController.h"

#include "app/View/EditTextView.h"
#include "app/ViewController.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

QLineEdit *passwordField(QWidget *parent, const QString &name) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setMinimumWidth(200);
    return field;
}

} // namespace

// Returns as soon as the sheet is open; the answer comes later through the completion. That runs
// only for an accepted password: cancelling the sheet, or having no editor window to attach it to,
// means it is never called.
void EditorViewController::getMasterPassword(bool forEncrypt, const std::function<void(const QString &)> &completion) {
    // There is no biometric unlock here: the sheet is always shown.
    QWidget *window = vcEditor ? vcEditor->window() : nullptr;
    if (!window)
        return;
    auto *sheet = new QDialog(window);
    sheet->setObjectName(QStringLiteral("masterPasswordPrompt"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *form = new QFormLayout(sheet);
    form->addRow(new QLabel(forEncrypt ? tr("Enter an encryption password:") : tr("Master password:"), sheet));
    if (!forEncrypt)
        form->addRow(new QLabel(tr("Please enter password for current note"), sheet));
    QLineEdit *password = passwordField(sheet, QStringLiteral("password"));
    // Null when an existing password is asked for, so the pointer also tells the OK handler
    // whether to check the entry.
    QLineEdit *verify = forEncrypt ? passwordField(sheet, QStringLiteral("verifyPassword")) : nullptr;
    form->addRow(forEncrypt ? tr("Password:") : QString(), password);
    if (verify)
        form->addRow(tr("Verify Password:"), verify);
    auto *buttons = new QDialogButtonBox(sheet);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, sheet, &QDialog::reject);
    // A new password stays asked for until it is not empty and typed the same twice.
    connect(buttons, &QDialogButtonBox::accepted, sheet, [sheet, password, verify, completion] {
        if (verify) {
            // Emptiness is tested first, since two empty fields would compare as equal. With "abc"
            // and "abd" the second message appears.
            const QString problem = password->text().isEmpty()           ? tr("Empty password")
                                    : password->text() != verify->text() ? tr("Wrong repeated password")
                                                                         : QString();
            if (!problem.isEmpty()) {
                auto *alert = new QMessageBox(QMessageBox::Critical, QString(), problem, QMessageBox::Ok, sheet);
                alert->setInformativeText(tr("Please try again"));
                alert->setAttribute(Qt::WA_DeleteOnClose);
                alert->setWindowModality(Qt::WindowModal);
                alert->open();
                // Leaves before accept, so the sheet stays up with both texts for correction.
                return;
            }
        }
        // The text is copied and the sheet ended before the completion runs, so the completion can
        // put up a dialog of its own. When unlocking, an empty text is passed on too and is the
        // receiver's to handle.
        const QString typed = password->text();
        sheet->accept();
        if (completion)
            completion(typed);
    });
    if (auto *main = qobject_cast<ViewController *>(this)) {
        main->alert = sheet;
        // The pointer is reset only if it still names this sheet, because a newer one may have
        // taken its place.
        connect(sheet, &QDialog::finished, main, [main, sheet] {
            if (main->alert == sheet)
                main->alert = nullptr;
        });
    }
    sheet->open();
    password->setFocus(Qt::OtherFocusReason);
}
