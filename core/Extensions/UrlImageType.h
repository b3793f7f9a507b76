#pragma once

#include <QUrl>

// The path extension's preferred MIME type is an image type; the content is never looked at.
// An extension without a type is not an image.
bool isImage(const QUrl &url);
