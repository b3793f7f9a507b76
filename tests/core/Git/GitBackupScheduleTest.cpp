/*
 * Drives the backup schedule with made-up times, so no test waits for a real timer. Snapshot state
 * lives in an optional minute owned by the caller and passed back in on each check, which is how
 * repeated checks within one minute give a single snapshot. The pull check and the timer period
 * are computed from their arguments alone, while the clock is shared by the whole process and has
 * to be put back after use.
 */
#include "core/Git/GitBackupSchedule.h"

#include <gtest/gtest.h>

#include <QList>

#include <limits>

using Check = GitBackupSchedule::PullCheck;

namespace {

// The hours of one day in which a snapshot is queued, checked every 5 seconds as the timer does.
QList<int> snapshotHoursOfADay(int intervalHours, int minute) {
    QList<int> hours;
    std::optional<int> lastSnapshot;
    // A due minute is checked 12 times, but lastSnapshot carries over between the calls, so just
    // the first check appends the hour. A repeat would show up as a doubled hour in the list.
    for (int second = 0; second < 24 * 3600; second += 5) {
        if (GitBackupSchedule::takeSnapshot(QTime(0, 0).addSecs(second), intervalHours, minute, lastSnapshot))
            hours.append(second / 3600);
    }
    return hours;
}

QList<int> range(int from, int to, int step = 1) {
    QList<int> values;
    for (int value = from; value <= to; value += step)
        values.append(value);
    return values;
}

}

TEST(GitBackupSchedule, snapshotsFallOncePerDueMinuteOfEachDueHour) {
    struct Case {
        int intervalHours;
        int minute;
        QList<int> hours;
    };
    // The hour must be a multiple of the interval and not 0: with 5 that gives 5, 10, 15 and 20.
    // The starting point is midnight, not the previous snapshot.
    const QList<Case> cases = {
        {1, 5, range(1, 23)},      // never in hour 0
        {3, 5, range(3, 21, 3)},
        {5, 0, range(5, 20, 5)},
        {24, 5, {}},               // the hour never comes
        {0, 5, {}},                // no snapshots
        {1, 75, {}},               // the minute never comes
        {1, -1, {}},
        {-2, 30, range(2, 22, 2)}, // a multiple of a negative interval is still a multiple
    };
    for (const Case &c : cases)
        EXPECT_EQ(snapshotHoursOfADay(c.intervalHours, c.minute), c.hours) << c.intervalHours << " h, minute " << c.minute;
}

TEST(GitBackupSchedule, theLastSnapshotMinuteIsForgottenOnceTheMinuteEnds) {
    std::optional<int> lastSnapshot;
    EXPECT_TRUE(GitBackupSchedule::takeSnapshot(QTime(2, 5, 0), 1, 5, lastSnapshot));
    EXPECT_EQ(lastSnapshot, 5);
    EXPECT_FALSE(GitBackupSchedule::takeSnapshot(QTime(2, 5, 55), 1, 5, lastSnapshot));
    // This check fires nothing but clears the stored minute. Without it, 3:05 would look like the
    // 2:05 already handled, and the next snapshot would be missed.
    EXPECT_FALSE(GitBackupSchedule::takeSnapshot(QTime(2, 6, 0), 1, 5, lastSnapshot));
    EXPECT_EQ(lastSnapshot, std::nullopt);
    EXPECT_TRUE(GitBackupSchedule::takeSnapshot(QTime(3, 5, 0), 1, 5, lastSnapshot));
}

TEST(GitBackupSchedule, thePullCheckSkipsARecentOperationAndGivesUpOnAStuckOne) {
    const QDateTime started(QDate(2025, 3, 3), QTime(14, 0, 0, 900));
    struct Case {
        qint64 milliseconds;
        bool busy;
        Check check;
    };
    // The limit lies between 120 and 121 whole seconds. At 120'099 ms the time is 14:02:00.999,
    // which counts as 120 and is skipped; one millisecond later it is 14:02:01.000 and counts as
    // 121. A busy queue is left alone however long it takes.
    const QList<Case> cases = {
        {60'000, false, Check::skip},
        {120'099, false, Check::skip},
        // Whole seconds of each time: 14:02:00.900 and 14:02:01.000 are 121 seconds apart.
        {120'100, false, Check::restartQueue},
        {121'000, false, Check::restartQueue},
        {200'000, false, Check::restartQueue},
        {200'000, true, Check::skip},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GitBackupSchedule::pullCheck(started.addMSecs(c.milliseconds), started, c.busy), c.check)
            << c.milliseconds << " ms, busy " << c.busy;
    // With no operation start on record there is nothing to wait for, so even busy does not hold
    // the pull back.
    EXPECT_EQ(GitBackupSchedule::pullCheck(started, std::nullopt, true), Check::pull);
}

TEST(GitBackupSchedule, timerPeriodsNeverWrapNorReachZero) {
    constexpr int longest = std::numeric_limits<int>::max();
    // 2'147'483 s is the last value whose milliseconds fit an int; one more second gives
    // 2'147'484'000, above 2'147'483'647, and is capped. Zero and negative periods become one
    // second.
    const QList<std::pair<qint64, int>> cases = {
        {10, 10'000}, {30, 30'000}, {0, 1000}, {-5, 1000}, {2'147'483, 2'147'483'000}, {2'147'484, longest},
        {std::numeric_limits<int>::max(), longest},
    };
    for (const auto &[seconds, milliseconds] : cases)
        EXPECT_EQ(GitBackupSchedule::timerMilliseconds(seconds), milliseconds) << seconds;
}

TEST(GitBackupSchedule, theClockCanBeReplaced) {
    const QDateTime fixed(QDate(2025, 3, 3), QTime(14, 7));
    GitBackupSchedule::setClock([fixed] { return fixed; });
    EXPECT_EQ(GitBackupSchedule::now(), fixed);
    // An empty function brings back the real clock; otherwise later tests in the process would
    // still see the fixed time.
    GitBackupSchedule::setClock({});
    EXPECT_NE(GitBackupSchedule::now(), fixed);
}
