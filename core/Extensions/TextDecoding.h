#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Bytes of a text file as text: strict UTF-8 when the bytes are valid UTF-8, else the encoding
// ICU's charset detector picks, converted without substitution. Absent when no detected
// encoding converts every byte. A leading byte-order mark is dropped.
std::optional<QString> decodeText(const QByteArray &bytes);

// Only when the bytes are valid UTF-8 from start to end.
std::optional<QString> decodeStrictUtf8(const QByteArray &bytes);

// How many leading bytes form whole, valid UTF-8 characters.
qsizetype validUtf8PrefixLength(const QByteArray &bytes);
