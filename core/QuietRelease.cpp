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

// Ten thousand chunks each: far more than the longest note's text.
constexpr int maxSortedShares = 1000;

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

// Most chunks a pool thread frees belong to the main thread's heap, which would sort them at
// its next allocations: a key after a pause sorted tens of thousands. They are sorted first, a
// share per turn of the main loop.
void sortFreedChunksBetweenEvents(int sharesLeft) {
    if (sharesLeft <= 0 || !sortFreedChunks())
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [sharesLeft] { sortFreedChunksBetweenEvents(sharesLeft - 1); });
}

void freeOnAPoolThread(std::vector<std::shared_ptr<const void>> objects) {
    QThreadPool::globalInstance()->start([objects = std::move(objects)]() mutable {
        objects.clear();
        // The chunks just freed are merged here, not by the window's next allocation.
        releaseFreedHeap();
        if (QCoreApplication *application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, [] { sortFreedChunksBetweenEvents(maxSortedShares); });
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
