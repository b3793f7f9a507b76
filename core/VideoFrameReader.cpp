/*
 * Finds the frame size of a local video and, on request, its first decoded frame, by running a
 * media player inside a private event loop. The player's signals drive the work: loading creates
 * the result, playing sends frames to the sink, and an answer, an error or the timeout ends the
 * loop. The checks after the loop decide whether the gathered result is complete enough to return.
 */
#include "core/VideoFrameReader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <mutex>

namespace {

constexpr int timeoutMs = 10000;

// The GStreamer back end of this Qt crashes when its plugins are missing and needs a display
// for some sinks; the FFmpeg one decodes headless. A user's own choice is kept.
void chooseBackend() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    });
}

}

std::optional<VideoProbe> readVideo(const QUrl &url, bool wantFirstFrame) {
    if (!QCoreApplication::instance() || !url.isLocalFile())
        return std::nullopt;
    chooseBackend();

    QMediaPlayer player;
    QVideoSink sink;
    player.setVideoSink(&sink);
    QEventLoop loop;
    std::optional<VideoProbe> result;
    bool loaded = false;

    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, [&] { loop.quit(); });
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::NoMedia) {
            loop.quit();
            return;
        }
        // The flag lets only the first loaded status start playback, should the status be reported
        // again.
        if (status != QMediaPlayer::LoadedMedia || loaded)
            return;
        loaded = true;
        if (!player.hasVideo()) {
            loop.quit();
            return;
        }
        result = VideoProbe{player.metaData().value(QMediaMetaData::Resolution).toSize(), std::nullopt};
        // Without a resolution in the metadata the file is played even if no frame is wanted,
        // because a decoded frame can supply the size.
        if (!wantFirstFrame && result->naturalSize.isValid()) {
            loop.quit();
            return;
        }
        player.play();
    });
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame &frame) {
        if (!result || !frame.isValid())
            return;
        // A frame that cannot be converted is passed over, and the loop goes on waiting for a
        // later one.
        const QImage image = frame.toImage();
        if (image.isNull())
            return;
        if (!result->naturalSize.isValid())
            result->naturalSize = image.size();
        if (wantFirstFrame)
            result->firstFrame = image;
        player.stop();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);

    player.setSource(url);
    loop.exec();
    player.stop();
    // A known size is not enough when the frame was asked for: the whole probe is then absent.
    if (result && wantFirstFrame && !result->firstFrame)
        return std::nullopt;
    if (result && !result->naturalSize.isValid())
        return std::nullopt;
    return result;
}
