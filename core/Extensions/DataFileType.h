#pragma once

#include "core/Business/ImageFormat.h"

#include <QByteArray>

// The image kind of the bytes, by the same test as imageFormatGet.
ImageFormat getFileType(const QByteArray &data);
