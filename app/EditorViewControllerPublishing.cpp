#include "app/EditorViewController.h"

#include "app/View/EditTextView.h"
#include "app/ViewController.h"
#include "core/Business/Note.h"
#include "core/UserDefaultsManagement.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

// The editor's note and the main window's controller while the publishing service is the route.
// Pending: the own server's route ("customWebServer" on) joins here; until then it does nothing.
std::pair<std::shared_ptr<Note>, ViewController *> serviceRoute(const EditorViewController &editor) {
    const std::shared_ptr<Note> note = editor.getCurrentNote();
    ViewController *main = ViewController::shared();
    if (!note || !main || UserDefaultsManagement::customWebServer())
        return {nullptr, nullptr};
    return {note, main};
}

}

void EditorViewController::uploadWebNote() {
    const auto [note, main] = serviceRoute(*this);
    if (!main)
        return;
    main->createAPI(note, [note](const QUrl &address) {
        if (ViewController *controller = ViewController::shared())
            controller->reloadRow(note);
        QGuiApplication::clipboard()->setText(address.toString(QUrl::FullyEncoded));
        QDesktopServices::openUrl(address);
    });
}

void EditorViewController::removeWebNote() {
    const auto [note, main] = serviceRoute(*this);
    if (!main)
        return;
    main->deleteAPI(note, [note] {
        if (ViewController *controller = ViewController::shared())
            controller->reloadRow(note);
    });
}

void EditorViewController::showAlert(const QString &message) {
    QWidget *window = vcEditor ? vcEditor->window() : nullptr;
    auto *alert = new QMessageBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), tr("Web publishing error"),
                                  QMessageBox::Ok, window);
    alert->setInformativeText(message);
    alert->setDefaultButton(QMessageBox::Ok);
    alert->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}
