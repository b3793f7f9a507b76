/*
 * Shows a message box with a single OK button, in two forms: show blocks its caller until the box
 * is closed, while post returns at once with a box that is still open.
 */
#include "app/Helpers/Alert.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QWidget>

namespace Alert {

void show(QMessageBox::Icon icon, QWidget *parent, const QString &message, const QString &informativeText) {
    QMessageBox alert(icon, QGuiApplication::applicationDisplayName(), message, QMessageBox::NoButton,
                      parent ? parent->window() : nullptr);
    alert.setInformativeText(informativeText);
    QPushButton *ok = alert.addButton(QCoreApplication::translate("Alert", "OK"), QMessageBox::AcceptRole);
    alert.setDefaultButton(ok);
    // Runs a nested event loop, so the box can live on the stack and other events are handled
    // meanwhile.
    alert.exec();
}

QMessageBox *post(QMessageBox::Icon icon, QWidget *parent, const QString &message, const QString &informativeText) {
    QWidget *window = parent ? parent->window() : nullptr;
    auto *alert = new QMessageBox(icon, QGuiApplication::applicationDisplayName(), message, QMessageBox::NoButton, window);
    alert->setInformativeText(informativeText);
    QPushButton *ok = alert->addButton(QCoreApplication::translate("Alert", "OK"), QMessageBox::AcceptRole);
    alert->setDefaultButton(ok);
    alert->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // The box deletes itself when closed, so the returned pointer is valid until then.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->show();
    return alert;
}

}
