#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// Creation dates of files. Linux keeps a birth time on some file systems only and never lets
// it be changed, so a date the program sets lives in an extended attribute, read first.

// The date in the attribute; absent when there is none or it does not parse.
std::optional<QDateTime> storedCreationDate(const QUrl &url);
// The same for the file at a local path.
std::optional<QDateTime> storedCreationDate(const QString &path);

// The stored date, else the file system's birth time; absent when neither exists.
std::optional<QDateTime> fileCreationDate(const QUrl &url);

// Throws PosixError when the attribute cannot be written.
void setFileCreationDate(const QUrl &url, const QDateTime &date);
