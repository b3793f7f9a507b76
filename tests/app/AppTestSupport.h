#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

namespace AppTestSupport {

// Runs the event loop until `done` holds or the time is up; answers `done()`.
inline bool waitUntil(const std::function<bool()> &done, int milliseconds = 20000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Lets queued work on the main thread run for a while.
inline void settle(int milliseconds = 200) {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}
