#pragma once

#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

namespace NoteTestSupport {

// A folder registered with the library, in a fresh temporary folder.
inline std::shared_ptr<Project> registeredFolder(bool isDefault = false, bool isTrash = false) {
    auto folder = std::make_shared<Project>(QUrl::fromLocalFile(TestEnvironment::makeTempDir()), std::nullopt,
                                            isTrash, nullptr, isDefault);
    Storage::shared().insertProject(folder);
    return folder;
}

// The library's default folder: the storage root the registry registers when it is created.
inline std::shared_ptr<Project> defaultFolder() {
    return Storage::shared().getDefault();
}

inline QUrl appendingUrl(const QUrl &folder, const char *name) {
    return appendingPathComponent(folder, QString::fromUtf8(name));
}

inline void writeFile(const QString &path, const QByteArray &bytes = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A note file written into `folder`, read (with its tags unless told otherwise) and registered.
inline std::shared_ptr<Note> registeredNoteFile(const std::shared_ptr<Project> &folder, const QString &name,
                                                const QByteArray &text, bool tags = true) {
    const QUrl url = appendingPathComponent(folder->url, name);
    writeFile(url.toLocalFile(), text);
    auto note = std::make_shared<Note>(url, folder);
    note->load(tags);
    Storage::shared().add(note);
    return note;
}

// A file's bytes, or "<missing>" so a missing file never equals an empty one.
inline QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

// Stands in for the writer's one-second pause: each pause waits until the test lets it end.
class PauseGate {
public:
    PauseGate() {
        Storage::shared().setWriterPause([this] {
            std::unique_lock lock(m_mutex);
            const int mine = ++m_entered;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_released >= mine; });
        });
    }
    ~PauseGate() {
        releaseAll();
        Storage::shared().plainWriter.waitUntilAllOperationsAreFinished();
        Storage::shared().setWriterPause(nullptr);
    }
    PauseGate(const PauseGate &) = delete;
    PauseGate &operator=(const PauseGate &) = delete;

    // Blocks until `count` writes have ended and are pausing (or have paused).
    void waitForPauses(int count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entered >= count; });
    }
    void releaseAll() {
        const std::lock_guard lock(m_mutex);
        m_released = 1 << 30;
        m_changed.notify_all();
    }
    int pauses() {
        const std::lock_guard lock(m_mutex);
        return m_entered;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered = 0;
    int m_released = 0;
};

// A whole run of the program up to its clean exit: every start-up stage from what is there,
// then the caches at termination. Answers whether it ended with `expectedNotes` notes. The
// registry exists once per process, so callers run it in a child process.
inline bool runToCleanExit(qsizetype expectedNotes) {
    Storage &storage = Storage::shared();
    storage.loadInboxAndTrash();
    storage.getProjectDiffs();
    for (const auto &project : storage.getProjects())
        project->checkNotesCacheDiff(false);
    storage.loadNotesContent();
    storage.saveProjectsCache();
    UserDefaultsManagement::setCrashedLastTime(false);
    return storage.noteList().size() == expectedNotes;
}

} // namespace NoteTestSupport
