#pragma once

#include "app/AppDelegate.h"
#include "app/ViewController.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>

#include <functional>

namespace AppTestSupport {

// Runs the event loop until `done` holds or the time is up; answers `done()`.
inline bool waitUntil(const std::function<bool()> &done, int milliseconds = 20000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Clicks a check box or radio button on its indicator, where a user aims: a box laid out wider
// than its text takes no click beside the text.
inline void clickIndicator(QAbstractButton *button) {
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// For a test that checks something does not happen: runs the event loop for a fixed time. A test
// that waits for something to happen polls for it with waitUntil instead.
inline void idleFor(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Lets queued work on the main thread run for a while.
inline void settle(int milliseconds = 200) {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Starts the app as main() does, with the termination steps on quit, and waits until the
// background stages after the first list have run.
inline bool launchUntilLoaded(AppDelegate &delegate) {
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationWillFinishLaunching();
    if (!delegate.applicationDidFinishLaunching())
        return false;
    bool loaded = false;
    const QObject context;
    QObject::connect(ViewController::shared(), &ViewController::backgroundStagesFinished, &context,
                     [&loaded] { loaded = true; });
    return waitUntil([&] { return loaded; });
}

}
