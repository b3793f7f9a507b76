#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Strict readers of one key of a JSON object, for records whose decoding must fail as a whole
// when a value is missing or of another kind. Each throws DecodingError naming the key.
// The optional readers treat a missing key and null alike as absent.
namespace JsonFields {
QJsonObject object(const QByteArray &json);
QJsonValue required(const QJsonObject &object, const QString &key);
std::optional<QJsonValue> optional(const QJsonObject &object, const QString &key);

QString string(const QJsonValue &value, const QString &key);
bool boolean(const QJsonValue &value, const QString &key);
double number(const QJsonValue &value, const QString &key);
// A number without fraction that a 64-bit integer holds exactly.
std::int64_t integer(const QJsonValue &value, const QString &key);
QStringList strings(const QJsonValue &value, const QString &key);
}
