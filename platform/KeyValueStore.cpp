/*
 * Changes go into an in-memory map first and then to one JSON file as a complete snapshot. Each
 * change that alters the map raises a generation number under the values lock, and write()
 * compares that number with the last one written, so threads may reach the disk in any order.
 * setValue writes in the calling thread, while setValueSoon wakes a background thread that gathers
 * changes before writing. The values, write and soon locks are never held together: each is
 * released before the next is taken, which keeps disk work from blocking readers and rules out
 * deadlock between them.
 */
#include "platform/KeyValueStore.h"

#include "platform/Log.h"
#include "platform/StandardFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <chrono>
#include <utility>

namespace {
const QString kUrlTag = QStringLiteral("$url");
const QString kDataTag = QStringLiteral("$data");
const QString kDateTag = QStringLiteral("$date");
constexpr std::chrono::milliseconds soonDelay{500};

KeyValueStore &storeInConfiguration(const QString &fileName) {
    // Never destroyed: settings may be read by background work until the process ends.
    return *new KeyValueStore(StandardFolders::configuration() + QLatin1Char('/') + fileName);
}

// Accepts only an object whose sole key is the tag and whose value is a string. {"$url": "x", "a":
// 1} gives nullopt, so an ordinary object that happens to contain a tag isn't mistaken for a typed
// value.
std::optional<QString> tagged(const QJsonValue &value, const QString &tag) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    if (object.size() != 1 || !object.value(tag).isString())
        return std::nullopt;
    return object.value(tag).toString();
}
}

KeyValueStore::KeyValueStore(const QString &filePath) : m_filePath(filePath) {
    load();
}

// The flush has to come before m_stopping is set, because the writer thread returns on that flag
// without writing. The join is needed as well: destroying a std::thread that is still joinable
// ends the process.
KeyValueStore::~KeyValueStore() {
    flush();
    {
        std::lock_guard lock(m_soonMutex);
        m_stopping = true;
    }
    m_soonChanged.notify_one();
    if (m_soonWriter.joinable())
        m_soonWriter.join();
}

// The static is a reference, so its initialisation is thread-safe but no destructor runs at exit.
// A change left by setValueSoon that must be on disk before the process ends needs an explicit
// flush().
KeyValueStore &KeyValueStore::userDefaults() {
    static KeyValueStore &store = storeInConfiguration(QStringLiteral("defaults.json"));
    return store;
}

KeyValueStore &KeyValueStore::groupDefaults() {
    static KeyValueStore &store = storeInConfiguration(QStringLiteral("group.es.quirn.user.defaults.json"));
    return store;
}

KeyValueStore &KeyValueStore::global() {
    static KeyValueStore &store = storeInConfiguration(QStringLiteral("global.json"));
    return store;
}

void KeyValueStore::load() {
    QFile file(m_filePath);
    // A missing file is a normal first start: the store begins empty and stays writable.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        Log::line(QStringLiteral("Settings file could not be opened: ") + m_filePath + QStringLiteral(" (") +
                  file.errorString() + QLatin1Char(')'));
        m_readOnlyFile = true; // replacing it would lose what it holds
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    // Valid JSON whose top level is not an object, such as a list, is treated like a parse error.
    // Once the file is moved aside, the store starts empty and may write a new one.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // Keep the unreadable file for the user instead of overwriting it with the next change.
        const QString kept = m_filePath + QStringLiteral(".broken-") +
                             QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
        if (!QFile::rename(m_filePath, kept)) {
            // Unreadable and immovable: keep it in memory-only mode rather than overwrite it.
            Log::line(QStringLiteral("Settings file could not be read: ") + m_filePath);
            m_readOnlyFile = true;
            return;
        }
        Log::line(QStringLiteral("Settings file could not be read, kept as ") + kept);
        return;
    }
    const QJsonObject object = document.object();
    // The generation stays 0, equal to m_writtenGeneration, so writing straight after loading is
    // skipped. No lock is taken because the constructor is still running.
    for (auto it = object.begin(); it != object.end(); ++it)
        m_values.insert(it.key(), it.value());
}

std::optional<QJsonValue> KeyValueStore::value(const QString &key) const {
    std::shared_lock lock(m_valuesMutex);
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

bool KeyValueStore::contains(const QString &key) const {
    std::shared_lock lock(m_valuesMutex);
    return m_values.contains(key);
}

QStringList KeyValueStore::keys() const {
    std::shared_lock lock(m_valuesMutex);
    QStringList result = m_values.keys();
    result.sort();
    return result;
}

bool KeyValueStore::assign(const QString &key, const QJsonValue &value) {
    if (value.isUndefined())
        return m_values.remove(key);
    const auto it = m_values.constFind(key);
    // An equal value counts as no change, which spares a new generation and a rewrite of the whole
    // file.
    if (it != m_values.constEnd() && *it == value && it->type() == value.type())
        return false;
    m_values.insert(key, value);
    return true;
}

bool KeyValueStore::setValue(const QString &key, const QJsonValue &value) {
    QHash<QString, QJsonValue> snapshot;
    std::uint64_t generation = 0;
    {
        std::unique_lock lock(m_valuesMutex);
        if (!assign(key, value))
            return true;
        // The copy and its number are taken under one lock, so the number describes exactly this
        // content. QHash shares its data until one side changes, which keeps the copy cheap. It
        // also carries changes still pending from setValueSoon: if one made generation 5 and this
        // makes 6, this write stores both and the background thread later finds nothing to do.
        snapshot = m_values;
        generation = ++m_generation;
    }
    return write(snapshot, generation);
}

bool KeyValueStore::remove(const QString &key) {
    return setValue(key, QJsonValue(QJsonValue::Undefined));
}

bool KeyValueStore::removeAll() {
    std::uint64_t generation = 0;
    {
        std::unique_lock lock(m_valuesMutex);
        m_values.clear();
        // Raised even when the map was already empty, so a removeAll always goes on to write().
        generation = ++m_generation;
    }
    return write({}, generation);
}

void KeyValueStore::setValueSoon(const QString &key, const QJsonValue &value) {
    {
        std::unique_lock lock(m_valuesMutex);
        if (!assign(key, value))
            return;
        ++m_generation;
    }
    {
        std::lock_guard lock(m_soonMutex);
        m_soonPending = true;
        // Checked under m_soonMutex, so two first callers can't both start a thread.
        if (!m_soonWriter.joinable())
            m_soonWriter = std::thread([this] { writeSoonLoop(); });
    }
    m_soonChanged.notify_one();
}

// The delay runs from the first change seen and isn't extended by later ones: changes at 0, 200
// and 400 ms lead to one write at about 500 ms. A flush or the destructor ends it early.
void KeyValueStore::writeSoonLoop() {
    std::unique_lock lock(m_soonMutex);
    for (;;) {
        m_soonChanged.wait(lock, [this] { return m_soonPending || m_stopping; });
        if (m_stopping)
            return;
        // A quick run of changes, such as a walk down the note list, is written once.
        m_soonChanged.wait_for(lock, soonDelay, [this] { return !m_soonPending || m_stopping; });
        // A flush in the meantime wrote it.
        if (!std::exchange(m_soonPending, false))
            continue;
        // Unlocked so that setValueSoon doesn't wait for the disk. The pending flag was cleared
        // before the snapshot is taken, so a change arriving during the write sets it again and
        // gets another round.
        lock.unlock();
        writeCurrent();
        lock.lock();
    }
}

bool KeyValueStore::flush() {
    {
        std::lock_guard lock(m_soonMutex);
        // The exchange runs first and clears the flag in either case. Once the thread exists, a
        // cleared flag may mean a write is still under way, so only a store without a thread can
        // return here.
        if (!std::exchange(m_soonPending, false) && !m_soonWriter.joinable())
            return true;
    }
    m_soonChanged.notify_one();
    // After a write under way, which holds the write lock; one that wrote this state already
    // leaves nothing to do.
    return writeCurrent();
}

bool KeyValueStore::writeCurrent() {
    QHash<QString, QJsonValue> snapshot;
    std::uint64_t generation = 0;
    {
        std::shared_lock lock(m_valuesMutex);
        snapshot = m_values;
        generation = m_generation;
    }
    return write(snapshot, generation);
}

bool KeyValueStore::write(const QHash<QString, QJsonValue> &snapshot, std::uint64_t generation) {
    std::lock_guard lock(m_writeMutex);
    if (m_readOnlyFile)
        return false;
    // If generation 8 gets the lock before 7, the later arrival sees 7 <= 8 and leaves the newer
    // file alone.
    if (generation <= m_writtenGeneration)
        return true; // this state or a newer one is already on disk
    QJsonObject object;
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it)
        object.insert(it.key(), it.value());
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);

    StandardFolders::ensure(QFileInfo(m_filePath).absolutePath());
    // Until commit() succeeds the old file stays in place; leaving early discards the temporary
    // one.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        Log::system(QStringLiteral("Settings write error: ") + m_filePath + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // Set before the contents are written, so they don't sit in a file with wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        Log::system(QStringLiteral("Settings write error: ") + m_filePath + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // Advanced only after the commit, so a failed state can be tried again by a later write or
    // flush.
    m_writtenGeneration = generation;
    return true;
}

// nullopt covers an absent key as well as a value of another kind; value() tells the two apart.
std::optional<QUrl> KeyValueStore::url(const QString &key) const {
    const auto stored = value(key);
    return stored ? toUrl(*stored) : std::nullopt;
}

std::optional<QByteArray> KeyValueStore::data(const QString &key) const {
    const auto stored = value(key);
    return stored ? toData(*stored) : std::nullopt;
}

std::optional<QDateTime> KeyValueStore::date(const QString &key) const {
    const auto stored = value(key);
    return stored ? toDate(*stored) : std::nullopt;
}

QJsonValue KeyValueStore::urlValue(const QUrl &url) {
    return QJsonObject{{kUrlTag, url.toString(QUrl::FullyEncoded)}};
}

QJsonValue KeyValueStore::dataValue(const QByteArray &data) {
    return QJsonObject{{kDataTag, QString::fromLatin1(data.toBase64())}};
}

// Stored in UTC with milliseconds: the instant survives, the original time zone does not.
QJsonValue KeyValueStore::dateValue(const QDateTime &date) {
    return QJsonObject{{kDateTag, date.toUTC().toString(Qt::ISODateWithMs)}};
}

std::optional<QUrl> KeyValueStore::toUrl(const QJsonValue &value) {
    const auto text = tagged(value, kUrlTag);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    // An empty QUrl is not valid, so one that was stored reads back as nullopt.
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QByteArray> KeyValueStore::toData(const QJsonValue &value) {
    const auto text = tagged(value, kDataTag);
    if (!text)
        return std::nullopt;
    // Without the abort option Qt skips illegal characters and would return altered bytes as if
    // they were the stored ones.
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<QDateTime> KeyValueStore::toDate(const QJsonValue &value) {
    const auto text = tagged(value, kDateTag);
    if (!text)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}
