#pragma once

#include <QDateTime>

#include <functional>
#include <optional>

// When the scheduled git backups are due: the clock-aligned snapshot and the periodic pull's
// check of the git queue. The time comes from a clock that tests replace, so nothing waits.
class GitBackupSchedule {
public:
    using Clock = std::function<QDateTime()>;

    // A queue whose running operation started this many whole seconds ago counts as stuck.
    static constexpr qint64 stuckSeconds = 121;
    // The snapshot check's period.
    static constexpr int snapshotCheckMilliseconds = 5000;

    // Any thread.
    static QDateTime now();
    // An empty clock is the system's again.
    static void setClock(Clock clock);

    // Hour 0 is never due; otherwise the hour equal to the interval and its multiples are.
    static bool isSnapshotHour(int hour, int intervalHours);
    // One check: true when a snapshot is to be queued now. `lastSnapshot` keeps the minute of
    // the last one, so a due minute gives one snapshot however often it is checked.
    static bool takeSnapshot(const QTime &time, int intervalHours, int minute, std::optional<int> &lastSnapshot);

    enum class PullCheck { pull, skip, restartQueue };
    static PullCheck pullCheck(const QDateTime &now, const std::optional<QDateTime> &operationDate, bool busy);

    // A timer period for the pull interval: at least a second, at most the longest a QTimer
    // takes, so a huge setting never wraps to a short one.
    static int timerMilliseconds(qint64 seconds);
};
