/*
 * Hands functions to the thread of the application object, either queued for later or waited for.
 * Both ways drop an empty function.
 */
#include "core/MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

void MainQueue::async(std::function<void()> function) {
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || !function)
        return;
    QMetaObject::invokeMethod(application, std::move(function), Qt::QueuedConnection);
}

void MainQueue::sync(std::function<void()> function) {
    if (!function)
        return;
    // A blocking queued call to the caller's own thread would deadlock, so the function runs
    // directly here, before anything already queued.
    if (isMainThread()) {
        function();
        return;
    }
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(application, std::move(function), Qt::BlockingQueuedConnection);
}

bool MainQueue::isMainThread() {
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}
