/*
 * Tests the MIME name, so an unknown extension's fallback type fails.
 */
#include "core/Extensions/UrlImageType.h"

#include "core/Extensions/UrlExtensions.h"

bool isImage(const QUrl &url) {
    return mimeType(url).startsWith(QStringLiteral("image/"));
}
