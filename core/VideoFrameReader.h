#pragma once

#include <QImage>
#include <QSize>
#include <QUrl>

#include <optional>

// What the media framework tells about a video file.
struct VideoProbe {
    QSize naturalSize;              // the frames' stored size, before any track transform
    std::optional<QImage> firstFrame; // the frame at time zero, when it was asked for and decoded
};

// Opens the file on the calling thread, which must not hold up an event loop it depends on
// (a private one runs here until the answer is in or ten seconds have passed). Absent when
// the file cannot be opened or has no video track, or when there is no application object.
std::optional<VideoProbe> readVideo(const QUrl &url, bool wantFirstFrame);
