/*
 * Gives the main window its starting size and place, then turns Qt's window events into signals.
 * The constructor sets a default size before it looks for a saved frame, because the first-launch
 * frame keeps that width. Each event handler lets QMainWindow act first, so listeners find the
 * event already handled.
 */
#include "app/MainWindow.h"

#include "app/Helpers/FrameAutosave.h"
#include "app/Helpers/WindowFrame.h"

#include <QEvent>
#include <QHideEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindowStateChangeEvent>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quirnel"));
    resize(1100, 700);
    awakeFromNib();
}

void MainWindow::awakeFromNib() {
    if (FrameAutosave::restore(*this, frameAutosaveName()))
        return;
    const QScreen *display = screen();
    if (!display)
        return;
    WindowFrame::place(*this, firstLaunchFrame(display->availableGeometry(), WindowFrame::margins(*this), size()));
}

// Only the height is replaced: a window of 1100 by 700 on a screen with 1040 available asks for
// 1100 by 1040.
QRect MainWindow::firstLaunchFrame(const QRect &available, const QMargins &margins, const QSize &current) {
    return WindowFrame::centred(available, margins, QSize(current.width(), available.height()));
}

void MainWindow::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // they are not reported.
    if (!event->spontaneous())
        emit shown();
}

void MainWindow::hideEvent(QHideEvent *event) {
    QMainWindow::hideEvent(event);
    emit hidden();
}

void MainWindow::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    emit resized();
}

void MainWindow::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    emit moved();
}

void MainWindow::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    // Minimising and maximising send this event too, so the old full-screen flag is compared with
    // the present one.
    const bool was = change->oldState().testFlag(Qt::WindowFullScreen);
    if (was != isFullScreen())
        emit fullScreenChanged(isFullScreen());
}
