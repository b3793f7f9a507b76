#pragma once

#include <QCache>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// Makes the 70 x 70 thumbnails of the note list's rows and keeps them: in memory, bounded, and
// as JPEG files in "MainNotesList" under the application's cache folder, so later rows and
// later runs find them ready. Only regular local files inside the library are read; a file is
// keyed by its path, size and modification time, so a changed image gets a new thumbnail.
// Thumbnails of encrypted notes never reach the disk, and one made while a forget ran is neither
// kept nor stored: its note may have just locked. Any thread.
class RowThumbnailCache {
public:
    static constexpr int side = 70;

    struct Source {
        QUrl image;
        // Folders the image must lie in: the library's roots, or an unlocked note's copy.
        QStringList allowedFolders;
        bool encrypted = false;
    };

    // The cache folder; absent when the application has no cache folder.
    static std::optional<QString> folder();

    // Absent when the file is not allowed, unreadable, not an image or cannot be cropped;
    // those print one line on standard output.
    std::optional<QImage> thumbnail(const Source &source);

    // How many thumbnails were made from their images rather than found.
    int madeCount() const { return m_made.load(); }

    // Thumbnails of an encrypted note are kept only in memory; they go when it locks.
    void forgetEncrypted();
    // The thumbnails of these keys go, from memory and from the disk: a plain note's images
    // are moved into its pack when it is encrypted.
    void forget(const QStringList &keys);

    // The key of an image as it is now: its real path, size and time. Absent for a file that
    // is not there.
    static std::optional<QString> key(const QUrl &image);
    // Whether the thumbnail of that key is kept, in memory or on the disk.
    bool holds(const QString &key) const;
    // Test hook: runs once a thumbnail is made, before it is kept.
    std::function<void()> beforeKeeping;

private:
    std::optional<QImage> make(const QString &path) const;

    mutable std::mutex m_lock;
    QCache<QString, QImage> m_memory{400};
    QCache<QString, QImage> m_encrypted{100};
    // Counts the forgets; read when a thumbnail begins, compared before it is kept.
    quint64 m_forgets = 0;
    std::atomic<int> m_made{0};
};
