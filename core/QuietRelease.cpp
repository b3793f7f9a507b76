#include "core/QuietRelease.h"

#include "platform/FreedHeap.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <mutex>
#include <vector>

namespace {

struct Held {
    std::mutex lock;
    std::vector<std::shared_ptr<const void>> objects;
    // Touched on the main thread only.
    QPointer<QTimer> pause;
};

Held &held() {
    static Held objects;
    return objects;
}

void freeOnAPoolThread(std::vector<std::shared_ptr<const void>> objects) {
    QThreadPool::globalInstance()->start([objects = std::move(objects)]() mutable {
        objects.clear();
        // The chunks just freed are merged here, not by the window's next allocation.
        releaseFreedHeap();
    });
}

void freeHeld() {
    std::vector<std::shared_ptr<const void>> objects;
    {
        const std::lock_guard lock(held().lock);
        objects.swap(held().objects);
    }
    if (!objects.empty())
        freeOnAPoolThread(std::move(objects));
}

} // namespace

void QuietRelease::release(std::shared_ptr<const void> object) {
    if (!object)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        std::vector<std::shared_ptr<const void>> alone;
        alone.push_back(std::move(object));
        freeOnAPoolThread(std::move(alone));
        return;
    }
    {
        const std::lock_guard lock(held().lock);
        held().objects.push_back(std::move(object));
    }
    // Each object let go of puts the pause off again.
    QMetaObject::invokeMethod(application, [] {
        QPointer<QTimer> &pause = held().pause;
        if (!pause) {
            pause = new QTimer(QCoreApplication::instance());
            pause->setSingleShot(true);
            pause->setInterval(pauseMilliseconds);
            QObject::connect(pause, &QTimer::timeout, &freeHeld);
        }
        pause->start();
    });
}
