#pragma once

#include "tests/app/AppTestSupport.h"

#include <QObject>
#include <QTimer>

namespace QueuedWork {

// Runs the event loop until the work queued before the call has run: the posted events and the
// zero-time timers, and what they queue in turn for a few rounds. For steps a view queues for
// itself that leave nothing to poll for, such as a layout pass after a note was filled in.
inline bool queuedWorkDone(int rounds = 3) {
    int passed = 0;
    QTimer marker;
    marker.setInterval(0);
    QObject::connect(&marker, &QTimer::timeout, [&] { ++passed; });
    marker.start();
    return AppTestSupport::waitUntil([&] { return passed >= rounds; });
}

} // namespace QueuedWork
