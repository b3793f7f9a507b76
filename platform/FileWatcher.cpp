/*
 * Controls the life of an InotifyStream that reads on the main thread, whichever thread calls
 * start(). start() builds the stream with its watches and then enables it, directly or through the
 * main event loop; stop() detaches it before disposing of it. The callbacks sit in an object
 * shared with the stream, so they can be replaced while it runs and are kept across a restart.
 */
#include "platform/FileWatcher.h"

#include "platform/InotifyStream.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <utility>

namespace {

bool isMainThread() {
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

FileWatcher::FileWatcher(QStringList filePaths)
    : m_filePaths(std::move(filePaths)), m_callbacks(std::make_shared<FileWatcherCallbacks>()) {}

FileWatcher::FileWatcher(QStringList filePaths, Callback callback) : FileWatcher(std::move(filePaths)) {
    setCallback(std::move(callback));
}

FileWatcher::~FileWatcher() {
    stop();
}

FileWatcher::Callback FileWatcher::callback() const {
    const auto callback = m_callbacks->event();
    return callback ? *callback : Callback();
}

void FileWatcher::setCallback(Callback callback) {
    m_callbacks->setEvent(std::move(callback));
}

FileWatcher::OverflowCallback FileWatcher::overflowCallback() const {
    const auto callback = m_callbacks->overflow();
    return callback ? *callback : OverflowCallback();
}

void FileWatcher::setOverflowCallback(OverflowCallback callback) {
    m_callbacks->setOverflow(std::move(callback));
}

void FileWatcher::start() {
    if (m_stream)
        return;
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        Log::system(QStringLiteral("File watcher: no main event loop to deliver events on"));
        return;
    }
    auto stream = std::make_unique<InotifyStream>(m_filePaths, m_callbacks);
    // m_stream stays null here, so a later start() tries again.
    if (!stream->isValid())
        return;
    if (isMainThread()) {
        stream->enable();
    } else {
        // Watches exist already, so nothing is missed while the main loop gets round to reading.
        stream->moveToThread(app->thread());
        // Queued, so that the socket notifier made in enable() belongs to the main thread.
        QMetaObject::invokeMethod(stream.get(), &InotifyStream::enable, Qt::QueuedConnection);
    }
    m_stream = std::move(stream);
}

void FileWatcher::stop() {
    if (!m_stream)
        return;
    // Comes before the deletion, which may be deferred: deliver() passes on no events once the
    // stream is detached.
    m_stream->detach();
    // The stream lives on the main thread; it is deleted there, and not under a running callback.
    if (isMainThread() && !m_stream->isDelivering())
        m_stream.reset();
    else
        m_stream.release()->deleteLater();
}
