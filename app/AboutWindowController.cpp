/*
 * Holds one dialog filled by an AboutViewController; showing it again reuses the same dialog.
 */
#include "app/AboutWindowController.h"

#include "app/AboutViewController.h"

#include <QDialog>

// m_window is declared before m_content, so the dialog already exists when the content is built
// into it.
AboutWindowController::AboutWindowController(BundleInfo bundle)
    : m_window(std::make_unique<QDialog>()), m_content(new AboutViewController(m_window.get(), std::move(bundle))) {
    windowDidLoad();
}

AboutWindowController::~AboutWindowController() = default;

void AboutWindowController::windowDidLoad() {
    m_window->setWindowTitle(tr("About"));
    m_window->resize(680, 460);
}

void AboutWindowController::showWindow() {
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
