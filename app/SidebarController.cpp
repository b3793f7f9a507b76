/*
 * Ties the sidebar's model to the view's current host and runs window-modal sheets, telling the
 * host when each one opens and closes.
 */
#include "app/SidebarController.h"

#include "app/View/SidebarHost.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Storage.h"

#include <QDialog>

SidebarController::SidebarController(SidebarOutlineView &view) : m_view(view), storage(Storage::shared()) {
    m_model.host = [this] { return host(); };
}

SidebarHost *SidebarController::host() const {
    return m_view.host;
}

void SidebarController::openSheet(QDialog *sheet, const std::function<void(int)> &finished) {
    sheet->setWindowModality(Qt::WindowModal);
    if (SidebarHost *controller = host())
        controller->alertOpened(sheet);
    connect(sheet, &QDialog::finished, this, [this, sheet, finished](int result) {
        if (SidebarHost *main = host())
            main->alertClosed(sheet);
        m_view.setFocus(Qt::OtherFocusReason);
        if (finished)
            finished(result);
        // `finished` has run by now and could still read the sheet; deletion is deferred because
        // the sheet is still emitting this signal.
        sheet->deleteLater();
    });
    sheet->open();
}
