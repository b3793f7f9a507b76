/*
 * Decides from plain time values when backups are due; apart from the replaceable clock behind a
 * mutex it keeps no state, so the caller holds the last snapshot's minute.
 */
#include "core/Git/GitBackupSchedule.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace {

std::mutex &clockLock() {
    static std::mutex mutex;
    return mutex;
}

GitBackupSchedule::Clock &replacedClock() {
    static GitBackupSchedule::Clock current;
    return current;
}

}

QDateTime GitBackupSchedule::now() {
    // The clock is copied under the lock and called outside it, so a clock that itself calls
    // setClock() does not deadlock.
    GitBackupSchedule::Clock current;
    {
        std::lock_guard lock(clockLock());
        current = replacedClock();
    }
    return current ? current() : QDateTime::currentDateTime();
}

void GitBackupSchedule::setClock(Clock value) {
    std::lock_guard lock(clockLock());
    replacedClock() = std::move(value);
}

bool GitBackupSchedule::isSnapshotHour(int hour, int intervalHours) {
    // Also keeps the remainder below from dividing by zero. An interval of 6 makes hours 6, 12 and
    // 18 due.
    if (intervalHours == 0)
        return false;
    return hour == intervalHours || (hour != 0 && hour % intervalHours == 0);
}

// With minute 0 and interval 6, 12:00:00 gives true, 12:00:05 false, and 12:01:00 clears the
// memory for the next due hour.
bool GitBackupSchedule::takeSnapshot(const QTime &time, int intervalHours, int minute, std::optional<int> &lastSnapshot) {
    if (lastSnapshot) {
        if (*lastSnapshot == time.minute())
            return false;
        lastSnapshot.reset();
    }
    if (!isSnapshotHour(time.hour(), intervalHours) || time.minute() != minute)
        return false;
    lastSnapshot = time.minute();
    return true;
}

GitBackupSchedule::PullCheck GitBackupSchedule::pullCheck(const QDateTime &now,
                                                          const std::optional<QDateTime> &operationDate, bool busy) {
    if (!operationDate)
        return PullCheck::pull;
    const qint64 running = now.toSecsSinceEpoch() - operationDate->toSecsSinceEpoch();
    // At 120 seconds the pull is skipped, at 121 the queue is restarted unless busy.
    if (running < stuckSeconds || busy)
        return PullCheck::skip;
    return PullCheck::restartQueue;
}

int GitBackupSchedule::timerMilliseconds(qint64 seconds) {
    constexpr qint64 longest = std::numeric_limits<int>::max();
    if (seconds < 1)
        return 1000;
    // Compared before multiplying: 2147483 seconds still fits, 2147484 gives the maximum.
    if (seconds > longest / 1000)
        return static_cast<int>(longest);
    return static_cast<int>(seconds * 1000);
}
