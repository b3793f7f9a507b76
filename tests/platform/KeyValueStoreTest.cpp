/*
 * Exercises a KeyValueStore against its JSON file on disk. Most tests change values through one
 * store and read them back through another opened on the same path, which stands in for a restart;
 * an inner scope ends the first store, so whatever was still pending has to be in the file by
 * then. The others damage the file, make its folder impossible, or write from four threads at
 * once.
 */
#include "platform/KeyValueStore.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// The "sub" folder is not made here, so the store has to create it before its first write. Call
// this once per test and keep the path, since both stores must open the same file.
QString storePath() {
    return TestEnvironment::makeTempDir() + QStringLiteral("/sub/store.json");
}

TEST(KeyValueStore, KeepsValueKindsAcrossARestart) {
    const QString path = storePath();
    const QUrl url(QStringLiteral("file:///home/u/Notes%20A/a.md"));
    // The length is given because the first byte is zero; taken as a C string the array would be
    // empty.
    const QByteArray bytes("\x00\x80\xff", 3);
    const QDateTime date = QDateTime::fromString(QStringLiteral("2024-01-02T03:04:05.678Z"), Qt::ISODateWithMs);
    {
        KeyValueStore store(path);
        EXPECT_TRUE(store.setValue(QStringLiteral("flag"), true));
        store.setValue(QStringLiteral("whole"), 42);
        store.setValue(QStringLiteral("real"), 2.5);
        store.setValue(QStringLiteral("text"), QStringLiteral("ünï"));
        store.setValue(QStringLiteral("list"), QJsonArray{"a", 1});
        store.setUrl(QStringLiteral("url"), url);
        store.setData(QStringLiteral("data"), bytes);
        store.setDate(QStringLiteral("date"), date);
        store.setValue(QStringLiteral("gone"), 1);
        EXPECT_TRUE(store.remove(QStringLiteral("gone")));
        // Setting an undefined value must leave no entry, as the list of keys below shows.
        store.setValue(QStringLiteral("gone too"), QJsonValue(QJsonValue::Undefined));
    }
    KeyValueStore store(path);
    // The keys are expected in alphabetical order, not in the order they were set.
    EXPECT_EQ(store.keys(), (QStringList{"data", "date", "flag", "list", "real", "text", "url", "whole"}));
    EXPECT_EQ(store.value(QStringLiteral("flag")), QJsonValue(true));
    EXPECT_EQ(store.value(QStringLiteral("whole")), QJsonValue(42));
    EXPECT_EQ(store.value(QStringLiteral("real")), QJsonValue(2.5));
    EXPECT_EQ(store.value(QStringLiteral("text")), QJsonValue(QStringLiteral("ünï")));
    EXPECT_EQ(store.value(QStringLiteral("list")), QJsonValue(QJsonArray{"a", 1}));
    EXPECT_EQ(store.url(QStringLiteral("url")), url);
    EXPECT_EQ(store.data(QStringLiteral("data")), bytes);
    EXPECT_EQ(store.date(QStringLiteral("date")), date);
    // A value of one tagged kind is none of the others, nor a plain text.
    EXPECT_EQ(store.data(QStringLiteral("url")), std::nullopt);
    EXPECT_EQ(store.url(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(store.date(QStringLiteral("whole")), std::nullopt);
    EXPECT_FALSE(store.value(QStringLiteral("gone")).has_value());

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Only the owner may read or write the file; the mask drops the file type bits from the mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(KeyValueStore, AnUnreadableFileIsKeptAsideNotOverwritten) {
    const QString path = storePath();
    // The temporary store ends with this statement, so the file is there to be damaged next.
    KeyValueStore(path).setValue(QStringLiteral("a"), 1);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"a\": 1, broken");
    }
    KeyValueStore store(path);
    EXPECT_TRUE(store.keys().isEmpty());
    store.setValue(QStringLiteral("b"), 2);
    // The name carries a varying suffix, so it is found by pattern. Exactly one copy may exist
    // after both the failed load and the write that follows.
    const QStringList kept = QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("store.json.broken-*")});
    ASSERT_EQ(kept.size(), 1);
    QFile keptFile(QFileInfo(path).absolutePath() + QLatin1Char('/') + kept.first());
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), QByteArray("{\"a\": 1, broken"));
    EXPECT_EQ(KeyValueStore(path).value(QStringLiteral("b")), QJsonValue(2));
}

TEST(KeyValueStore, AFailedWriteIsReportedAndKeptInMemory) {
    // A regular file in place of the folder makes writing fail for every user, which permission
    // bits would not do for root.
    const QString blocker = TestEnvironment::makeTempDir() + QStringLiteral("/file");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    KeyValueStore store(blocker + QStringLiteral("/store.json")); // its folder is a file
    // The false result tells of the disk only; the value stays readable from the same store.
    EXPECT_FALSE(store.setValue(QStringLiteral("a"), 1));
    EXPECT_EQ(store.value(QStringLiteral("a")), QJsonValue(1));
}

// Four threads change a key each 50 times with `change` (thread, round); the file then holds each
// key's last value.
void expectFourWritersLeaveTheirLastValues(const std::function<void(KeyValueStore &, int, int)> &change) {
    const QString path = storePath();
    {
        KeyValueStore store(path);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // `t` is captured by value because the loop goes on changing it. The store is captured
            // by reference, so the threads are joined before its scope ends.
            threads.emplace_back([&store, &change, t] {
                for (int i = 0; i < 50; ++i)
                    change(store, t, i);
            });
        }
        for (auto &thread : threads)
            thread.join();
    }
    KeyValueStore reloaded(path);
    // Each key belongs to one thread, so its final value is certain however the threads
    // interleave: round 49, the last of 0 to 49.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reloaded.value(QStringLiteral("k%1").arg(t)), QJsonValue(49));
}

TEST(KeyValueStore, ConcurrentWritersLeaveTheLastStateOnDisk) {
    expectFourWritersLeaveTheirLastValues([](KeyValueStore &store, int t, int i) {
        // The read of a neighbour's key (thread 3 reads k0) only runs reads against writes; its
        // result depends on timing and is ignored.
        store.setValue(QStringLiteral("k%1").arg(t), i);
        (void)store.value(QStringLiteral("k%1").arg((t + 1) % 4));
    });
}

TEST(KeyValueStore, AChangeWrittenSoonIsReadAtOnceAndReachesTheFileLaterOrAtTheEnd) {
    const QString path = storePath();
    {
        KeyValueStore store(path);
        store.setValue(QStringLiteral("kept"), 1);
        // Two quick changes in a row: the second one lands.
        store.setValueSoon(QStringLiteral("last"), QStringLiteral("a"));
        store.setValueSoon(QStringLiteral("last"), QStringLiteral("b"));
        // The change may not be on disk yet, but the store that took it must already answer with
        // the newest value.
        EXPECT_EQ(store.value(QStringLiteral("last")), QJsonValue(QStringLiteral("b")));
    }
    KeyValueStore store(path);
    EXPECT_EQ(store.value(QStringLiteral("last")), QJsonValue(QStringLiteral("b")));
    EXPECT_EQ(store.value(QStringLiteral("kept")), QJsonValue(1));

    // Left alone, the store's thread writes it.
    store.setValueSoon(QStringLiteral("last"), QStringLiteral("c"));
    // A fresh store is opened on each call, so this sees the file and not the first store's
    // memory. The loop below tries 500 times, 20 ms apart, so it sleeps for ten seconds at most.
    const auto onDisk = [&] { return KeyValueStore(path).value(QStringLiteral("last")); };
    for (int tries = 0; tries < 500 && onDisk() != QJsonValue(QStringLiteral("c")); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(onDisk(), QJsonValue(QStringLiteral("c")));

    store.setValueSoon(QStringLiteral("last"), QJsonValue(QJsonValue::Undefined));
    // The removal is visible before flush(), and flush() then has to carry it to the file.
    EXPECT_FALSE(store.contains(QStringLiteral("last")));
    EXPECT_TRUE(store.flush());
    KeyValueStore flushed(path);
    EXPECT_FALSE(flushed.contains(QStringLiteral("last")));
    EXPECT_EQ(flushed.value(QStringLiteral("kept")), QJsonValue(1));
}

TEST(KeyValueStore, ChangesWrittenSoonAndAtOnceFromManyThreadsLeaveTheLastState) {
    expectFourWritersLeaveTheirLastValues([](KeyValueStore &store, int t, int i) {
        const QString key = QStringLiteral("k%1").arg(t);
        // The two ways alternate by round and thread. Thread 0 queues 48 and writes 49 at once, so
        // the queued 48 must not land over it; thread 1 queues 49 last, so that one must not be
        // lost when the store ends.
        if ((i + t) % 2 == 0)
            store.setValueSoon(key, i);
        else
            store.setValue(key, i);
        // Flushes come in rounds 0, 10, 20, 30 and 40, so no thread flushes after its own last
        // change.
        if (i % 10 == 0)
            store.flush();
    });
}

}
