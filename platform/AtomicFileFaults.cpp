/*
 * Keeps a list of folder prefixes with their errors, guarded by a mutex, and answers which error a
 * path gets. The atomic flag lets errorFor() return without the lock while nothing is armed.
 */
#include "platform/AtomicFileFaults.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <atomic>
#include <mutex>
#include <utility>

namespace {

std::atomic<bool> g_armed = false;
std::mutex g_lock;
QList<std::pair<QByteArray, int>> g_faults;

} // namespace

namespace AtomicFileFaults {

void fail(const QString &folder, int error) {
    // Writes name their targets with links resolved.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    QByteArray prefix = QFile::encodeName(canonical.isEmpty() ? folder : canonical);
    // The closing slash keeps a fault for "/tmp/a" from matching "/tmp/ab/x".
    if (!prefix.endsWith('/'))
        prefix += '/';
    const std::lock_guard lock(g_lock);
    g_faults.append({prefix, error});
    g_armed.store(true);
}

void clear() {
    const std::lock_guard lock(g_lock);
    g_faults.clear();
    g_armed.store(false);
}

int errorFor(const QByteArray &path) {
    if (!g_armed.load(std::memory_order_relaxed))
        return 0;
    const std::lock_guard lock(g_lock);
    // The first match wins, so of two faults covering a path the earlier one counts.
    for (const auto &[prefix, error] : std::as_const(g_faults)) {
        if (path.startsWith(prefix))
            return error;
    }
    return 0;
}

} // namespace AtomicFileFaults
