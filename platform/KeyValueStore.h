#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>

// A typed key-value file: JSON keeps booleans, numbers, texts and lists apart, so a value of
// another kind can be told from the expected one. Locations, bytes and points in time, which
// JSON has no kind for, are stored as one-key objects ({"$url": ...}, {"$data": ...},
// {"$date": ...}).
//
// Values are held in memory; reads never touch the file. Every change is written at once,
// atomically (temporary file, sync, rename), owner-only; a change made with setValueSoon is
// written the same way soon after, by the store's own thread, and flush() or the store's end
// writes it at the latest. Writes keep the order of the changes: an older state never replaces
// a newer one on disk. Safe to use from any thread.
class KeyValueStore {
public:
    explicit KeyValueStore(const QString &filePath);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore &) = delete;
    KeyValueStore &operator=(const KeyValueStore &) = delete;

    // The three process-wide stores in the configuration folder, made on first use.
    static KeyValueStore &userDefaults();  // "defaults.json"
    static KeyValueStore &groupDefaults(); // "group.es.quirn.user.defaults.json"
    static KeyValueStore &global();        // "global.json" (kept on this machine only)

    QString filePath() const { return m_filePath; }

    // The stored value; nullopt when the key is absent.
    std::optional<QJsonValue> value(const QString &key) const;
    bool contains(const QString &key) const;
    QStringList keys() const;

    // Each returns false when the change is kept in memory but could not be written to disk.
    // An undefined value removes the key.
    bool setValue(const QString &key, const QJsonValue &value);
    bool remove(const QString &key);
    bool removeAll();

    bool setUrl(const QString &key, const QUrl &url) { return setValue(key, urlValue(url)); }
    bool setData(const QString &key, const QByteArray &data) { return setValue(key, dataValue(data)); }
    bool setDate(const QString &key, const QDateTime &date) { return setValue(key, dateValue(date)); }
    std::optional<QUrl> url(const QString &key) const;
    std::optional<QByteArray> data(const QString &key) const;
    std::optional<QDateTime> date(const QString &key) const;

    // The change is in memory at once, its file write left to the store's thread: for a value
    // changed often by the interface, whose write would hold it up. An undefined value removes
    // the key.
    void setValueSoon(const QString &key, const QJsonValue &value);
    // Writes what setValueSoon left pending now, after any write already under way; false when
    // it could not be written.
    bool flush();

    static QJsonValue urlValue(const QUrl &url);
    static QJsonValue dataValue(const QByteArray &data);
    static QJsonValue dateValue(const QDateTime &date);
    static std::optional<QUrl> toUrl(const QJsonValue &value);
    static std::optional<QByteArray> toData(const QJsonValue &value);
    static std::optional<QDateTime> toDate(const QJsonValue &value);

private:
    void load();
    // Under m_valuesMutex: false when the key already holds the value (an undefined one: is absent).
    bool assign(const QString &key, const QJsonValue &value);
    bool write(const QHash<QString, QJsonValue> &snapshot, std::uint64_t generation);
    bool writeCurrent();
    void writeSoonLoop();

    const QString m_filePath;
    mutable std::shared_mutex m_valuesMutex;
    QHash<QString, QJsonValue> m_values;
    std::uint64_t m_generation = 0;

    std::mutex m_writeMutex; // orders file writes; a stale snapshot is never written after a newer one
    std::uint64_t m_writtenGeneration = 0;
    bool m_readOnlyFile = false; // an unreadable file that could not be moved aside is never overwritten

    std::mutex m_soonMutex;
    std::condition_variable m_soonChanged;
    bool m_soonPending = false;
    bool m_stopping = false;
    std::thread m_soonWriter; // started by the first setValueSoon
};
