#pragma once

#include "core/Extensions/FileAttributes.h"
#include "platform/PosixError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>

// Names of the extended attributes the program keeps on files and folders.
namespace ExtendedAttributeName {
// "true" on folders hidden from the library, "false" on folders explicitly shown.
extern const QString hiddenDirectory;
// Saved caret position of a note file: eight bytes, signed, machine byte order.
extern const QString cursor;
// Creation date set by the program: ISO 8601 text in UTC with milliseconds.
extern const QString creationDate;
}

// Extended attributes of the file at the URL; each throws PosixError on failure.
QByteArray extendedAttribute(const QUrl &url, const QString &name);
void setExtendedAttribute(const QUrl &url, const QByteArray &value, const QString &name);
void removeExtendedAttribute(const QUrl &url, const QString &name);
QStringList listExtendedAttributes(const QUrl &url);

// The folder's hidden marker reads exactly "true" (isHidden) or exactly "false" (hasNonHiddenBit);
// any error or other value answers false.
bool isHidden(const QUrl &url);
bool hasNonHiddenBit(const QUrl &url);

// By the path extension only; the file's content is never looked at.
bool isVideo(const QUrl &url);
// Preferred MIME type of the path extension; "application/octet-stream" when there is none.
QString mimeType(const QUrl &url);

std::optional<FileAttributes> attributes(const QUrl &url);
// The same for the item `name` of the open folder `folder` (a descriptor, or AT_FDCWD for a
// path): a listing reads its items without walking the folder's path for each.
std::optional<FileAttributes> attributesAt(int folder, const QString &name);
// 0 when the item cannot be read.
std::uint64_t fileSize(const QUrl &url);

// Value of the first query item with exactly this name; absent when there is no such item
// or it was written without "=".
std::optional<QString> queryItemValue(const QUrl &url, const QString &name);
