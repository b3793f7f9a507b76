#include "app/Preferences/PrefsWindowController.h"

#include "app/Preferences/PrefsViewController.h"

#include <QWidget>

PrefsWindowController::PrefsWindowController() : m_window(std::make_unique<QWidget>(nullptr, Qt::Window)) {
    m_window->setObjectName(QStringLiteral("settingsWindow"));
    m_content = std::make_unique<PrefsViewController>(*this, m_window.get());
    windowDidLoad();
    m_content->viewDidLoad();
}

PrefsWindowController::~PrefsWindowController() {
    // The panes go before the window that holds their views.
    m_content.reset();
}

void PrefsWindowController::windowDidLoad() {
    m_window->setWindowTitle(tr("Settings"));
}

void PrefsWindowController::showWindow() {
    const bool appearing = !m_window->isVisible();
    if (appearing)
        m_content->viewWillAppear();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (appearing)
        m_content->viewDidAppear();
}

void PrefsWindowController::restart() {
    emit restartRequested();
}
