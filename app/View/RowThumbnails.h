#pragma once

#include "app/View/RowThumbnailCache.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class Note;

// The thumbnails of the rows on screen: for each row the note it is bound to, the paths of
// the images it shows (`imageKeys`), the token of its latest load and up to three images.
// Loads run on a small pool of their own; a result is taken only while its row still holds
// the same note and no newer load began. Main thread, except the loads.
class RowThumbnails : public QObject {
    Q_OBJECT
public:
    static constexpr int slotCount = 3;

    explicit RowThumbnails(QObject *parent = nullptr);
    ~RowThumbnails() override;

    struct Row {
        std::shared_ptr<Note> note;
        QStringList imageKeys;
        QList<QImage> images;
        // Read by the row's running load before each image.
        std::shared_ptr<std::atomic<quint64>> token = std::make_shared<std::atomic<quint64>>(0);
    };

    // The images to draw in the row now; starts a load when the row's note or its images
    // changed. Unchanged paths (in any order) cause no work.
    QList<QImage> images(int row, const std::shared_ptr<Note> &note, const QList<QUrl> &urls);
    // The row shows nothing and its running load is dropped.
    void clear(int row);
    // Every row: when the list is replaced or thumbnails are switched off.
    void clearAll();
    // The rows of notes that are locked now let go of their thumbnails and their running
    // loads, and the cache forgets every encrypted note's thumbnails.
    void forgetLocked();
    // Rows further than `margin` from [first, last] are let go of.
    void keepOnly(int first, int last, int margin);
    const Row *row(int at) const;

    RowThumbnailCache &cache() { return m_cache; }
    QThreadPool &pool() { return m_pool; }
    // Test hook: runs in the load before its images are made.
    std::function<void()> beforeLoad;
    // Whether the paths of `urls` differ from `keys`, ignoring order and repetitions.
    static bool isImagesChanged(const QList<QUrl> &urls, const QStringList &keys);
    // Waits for the running loads.
    void waitForLoads();

signals:
    void rowChanged(int row);

private:
    void load(int at, Row &row, const QList<QUrl> &urls);

    QHash<int, Row> m_rows;
    RowThumbnailCache m_cache;
    QThreadPool m_pool;
};
