/*
 * Gives the note list's rows their thumbnails without blocking: images returns what is ready and
 * starts a load when a row's pictures changed. A pool thread gets the thumbnails from the cache
 * and posts them back to this object's thread, which stores them and emits rowChanged so the row
 * can ask again. Each row shares a counter with its loads, and raising it makes a running load
 * stale. The rows themselves have no lock, so only the object's own thread may touch them.
 */
#include "app/View/RowThumbnails.h"

#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"

#include <QPointer>
#include <QSet>

namespace {

QStringList pathsOf(const QList<QUrl> &urls) {
    QStringList paths;
    paths.reserve(urls.size());
    for (const QUrl &url : urls)
        paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    return paths;
}

// The folders a note's images may come from: the library's, and an unlocked note's copy.
QStringList allowedFolders(const Note &note) {
    QStringList folders;
    for (const std::shared_ptr<Project> &project : Storage::shared().getProjects()) {
        // Only projects without a parent are taken here; the note's own project is added below
        // even when it has one.
        if (project->parent == nullptr && project->url.isLocalFile())
            folders.append(project->url.toLocalFile());
    }
    if (const std::shared_ptr<Project> project = note.project(); project && project->url.isLocalFile())
        folders.append(project->url.toLocalFile());
    if (const std::optional<QUrl> copy = note.decryptedTemporarySrc(); copy && copy->isLocalFile())
        folders.append(copy->adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash).toLocalFile());
    return folders;
}

} // namespace

RowThumbnails::RowThumbnails(QObject *parent) : QObject(parent) {
    // A few at a time: scrolling must leave the machine to the GUI thread.
    m_pool.setMaxThreadCount(2);
    m_pool.setObjectName(QStringLiteral("rowThumbnails"));
}

RowThumbnails::~RowThumbnails() {
    // The order matters: raised counters let running loads stop at their next image, queued ones
    // are dropped, and the wait then keeps the cache alive until the last worker has left it.
    clearAll();
    m_pool.clear();
    m_pool.waitForDone();
}

bool RowThumbnails::isImagesChanged(const QList<QUrl> &urls, const QStringList &keys) {
    if (urls.isEmpty())
        return !keys.isEmpty();
    const QStringList paths = pathsOf(urls);
    if (paths.size() != keys.size())
        return true;
    // Compared as sets, so the same paths in another order are no change and start no load.
    return QSet<QString>(paths.cbegin(), paths.cend()) != QSet<QString>(keys.cbegin(), keys.cend());
}

QList<QImage> RowThumbnails::images(int at, const std::shared_ptr<Note> &note, const QList<QUrl> &urls) {
    Row &row = m_rows[at];
    if (row.note != note) {
        // Re-bound to another note: what the row had and its running load are of no use.
        ++*row.token;
        row.note = note;
        row.imageKeys.clear();
        row.images.clear();
    }
    if (urls.isEmpty()) {
        row.imageKeys.clear();
        row.images.clear();
        return {};
    }
    // While a load runs the keys already match, so this returns the still empty list. An image
    // that failed is not tried again either, until the row is cleared or its paths change.
    if (!isImagesChanged(urls, row.imageKeys))
        return row.images;
    row.images.clear();
    row.imageKeys.clear();
    load(at, row, urls);
    return {};
}

void RowThumbnails::load(int at, Row &row, const QList<QUrl> &urls) {
    // Raising the counter outdates any earlier load of this row. The worker holds the counter by
    // shared pointer, so it can still read it after the row is erased.
    const quint64 token = ++*row.token;
    const std::shared_ptr<Note> note = row.note;
    const std::shared_ptr<std::atomic<quint64>> current = row.token;
    // Marks the load as running for these paths, so painting again starts no second one.
    row.imageKeys = pathsOf(urls);
    // Folders and encryption are read here, before the worker starts, which only carries the note
    // along for the later comparison.
    const QStringList folders = allowedFolders(*note);
    const bool encrypted = note->isEncrypted();
    QPointer<RowThumbnails> self(this);
    m_pool.start([self, this, at, token, current, note, urls, folders, encrypted] {
        if (beforeLoad)
            beforeLoad();
        QList<QImage> made;
        for (const QUrl &url : urls) {
            // A newer load or another note began: stop before the next image.
            if (current->load() != token)
                return;
            // A failed image is skipped, so the result can be shorter than the list of addresses.
            if (std::optional<QImage> image = m_cache.thumbnail({url, folders, encrypted}))
                made.append(std::move(*image));
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, at, token, current, note, made = std::move(made)] {
                // Checked again because the row may have been cleared or loaded anew while this
                // call waited in the queue.
                if (!self || current->load() != token)
                    return;
                const auto found = self->m_rows.find(at);
                // A row made anew at the same place has its own counter, so comparing the pointers
                // tells it from the one that asked.
                if (found == self->m_rows.end() || found->note != note || found->token != current)
                    return;
                found->images = made.mid(0, slotCount);
                emit self->rowChanged(at);
            },
            Qt::QueuedConnection);
    });
}

void RowThumbnails::clear(int at) {
    const auto found = m_rows.find(at);
    if (found == m_rows.end())
        return;
    // Raised before the erase, since afterwards the running load could no longer be reached
    // through the row.
    ++*found->token;
    m_rows.erase(found);
}

void RowThumbnails::clearAll() {
    for (Row &row : m_rows)
        ++*row.token;
    m_rows.clear();
}

void RowThumbnails::forgetLocked() {
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it->note && it->note->isEncryptedAndLocked()) {
            ++*it->token;
            // The row number is copied first, because erasing invalidates the iterator it is read
            // from.
            const int at = it.key();
            it = m_rows.erase(it);
            emit rowChanged(at);
        } else {
            ++it;
        }
    }
    // The cache also counts this as a forget, so an encrypted thumbnail being made right now is
    // not kept.
    m_cache.forgetEncrypted();
}

void RowThumbnails::keepOnly(int first, int last, int margin) {
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        // With rows 10 to 20 and a margin of 5, rows 5 to 25 stay; the others lose their pictures
        // and their running loads.
        if (it.key() < first - margin || it.key() > last + margin) {
            ++*it->token;
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
}

// The pointer holds only until the rows next change.
const RowThumbnails::Row *RowThumbnails::row(int at) const {
    const auto found = m_rows.constFind(at);
    return found == m_rows.cend() ? nullptr : &*found;
}

void RowThumbnails::waitForLoads() {
    // Only the workers are done after this; their results still wait in the event queue, so the
    // rows fill once it runs.
    m_pool.waitForDone();
}
