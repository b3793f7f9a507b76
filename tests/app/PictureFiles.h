#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace PictureFiles {

// A 4 by 4 picture of one colour at `path`, its folder made first.
inline void write(const QString &path, Qt::GlobalColor color = Qt::red) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(image.save(path));
}

} // namespace PictureFiles
