#pragma once

#include <QTransform>
#include <QUrl>

#include <optional>

// The display matrix of the first video track of an MP4 or QuickTime file (its "tkhd" box),
// which turns the stored frame size into the shown one (a portrait clip is stored sideways).
// Absent for other files and when the boxes cannot be read.
std::optional<QTransform> preferredVideoTransform(const QUrl &url);
