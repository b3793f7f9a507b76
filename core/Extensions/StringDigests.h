#pragma once

#include <QString>

// 32 lowercase hexadecimal digits of the MD5 digest of the text's UTF-8 bytes. Names cache files,
// settings archives, thumbnails and git folders, so the form must never change.
QString md5(const QString &text);

// 64-bit FNV-1a over the text's UTF-8 bytes; tells quickly whether a note's text changed.
quint64 fnv1a(const QString &text);
