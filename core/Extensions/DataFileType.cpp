/*
 * Hands the bytes to imageFormatGet and returns its answer unchanged.
 */
#include "core/Extensions/DataFileType.h"

ImageFormat getFileType(const QByteArray &data) {
    return imageFormatGet(data);
}
