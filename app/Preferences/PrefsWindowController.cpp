/*
 * Owns the settings window and its content and decides where the window stands. The content is
 * loaded while the window is hidden; showWindow() then fits and centres it before it is shown.
 * Later changes of size, as when another tab is chosen, reach the event filter, which moves the
 * window to keep its middle.
 */
#include "app/Preferences/PrefsWindowController.h"

#include "app/Helpers/WindowFrame.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/Preferences/PrefsViewController.h"

#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>

PrefsWindowController::PrefsWindowController() : m_window(std::make_unique<QWidget>(nullptr, Qt::Window)) {
    m_window->setObjectName(QStringLiteral("settingsWindow"));
    m_content = std::make_unique<PrefsViewController>(*this, m_window.get());
    m_window->installEventFilter(this);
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
    // Read before show() changes it. A window already open is only raised, without being centred
    // again or running the appearance handlers.
    const bool appearing = !m_window->isVisible();
    if (appearing) {
        m_content->viewWillAppear();
        placeOverMainWindow();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (appearing)
        m_content->viewDidAppear();
}

void PrefsWindowController::restart() {
    emit restartRequested();
}

void PrefsWindowController::placeOverMainWindow() {
    // The size the shown pane gives the window.
    if (QLayout *layout = m_window->layout())
        layout->activate();
    QRect frame(QPoint(), m_window->size());
    if (const MainWindow *main = MainWindowController::shared(); main && main->isVisible())
        frame.moveCenter(WindowFrame::of(*main).center());
    else if (const QScreen *screen = m_window->screen())
        frame.moveCenter(screen->availableGeometry().center());
    WindowFrame::place(*m_window, frame);
}

bool PrefsWindowController::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window.get() && event->type() == QEvent::Resize && m_window->isVisible()) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        QRect frame = m_window->geometry();
        // The shift is half the change in width: from 600 to 800 it is (600 - 800) / 2 = -100, so
        // the left edge moves 100 to the left and the middle stays.
        if (resize->oldSize().isValid())
            frame.translate((resize->oldSize().width() - resize->size().width()) / 2, 0);
        WindowFrame::place(*m_window, frame);
    }
    // The resize is watched, not consumed; the window still handles it.
    return QObject::eventFilter(watched, event);
}
