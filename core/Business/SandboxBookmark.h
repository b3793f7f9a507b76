#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QUrl>

#include <optional>
#include <utility>

// The folders and files outside the storage root that the user picked, remembered across runs.
// A bookmark here is the item's absolute path; "Bookmarks.dict" in the application data folder
// holds them as a JSON object from path to path. Used on the main thread only.
class SandboxBookmark {
public:
    static SandboxBookmark &sharedInstance();

    // Absent when there is no application data folder.
    std::optional<QUrl> bookmark() const;
    // Reads the file and restores every bookmark in it.
    void load();
    void save();
    // Remembers `url` in memory (replacing an older entry); the file is not written.
    void store(const QUrl &url);
    // Resolves one bookmark; true when the item is reachable now.
    bool restore(const std::pair<QUrl, QByteArray> &entry);
    void remove(const QUrl &url);
    void removeBy(const QUrl &url);
    // The entry of `url` goes under `newUrl` too (or `newUrl` loses its entry when `url` has none).
    void rename(const QUrl &url, const QUrl &newUrl);
    // Keeps what the file holds, adds `url` and writes the file.
    void save(const QUrl &url);
    QList<QUrl> getRestoredUrls();
    void resetBookmarksDb();

    // Remembered items that could not be reached in this run (an unmounted disk, say). They keep
    // their entries, so they come back once reachable again.
    bool isUnavailable(const QUrl &url) const;
    // `url` is an unavailable item or lies below one.
    bool isInsideUnavailable(const QUrl &url) const;

    QMap<QUrl, QByteArray> bookmarks;
    QList<QUrl> successfullyRestored;

private:
    SandboxBookmark() = default;
    QSet<QUrl> unavailable;
};
