/*
 * Reads JSON values strictly, throwing DecodingError where Qt would quietly substitute a default.
 * A caller parses with object(), fetches a value with required() or optional(), and passes it to
 * the reader for its type. The key goes along to those readers just for the error message.
 */
#include "core/JsonFields.h"

#include "core/DecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace JsonFields {

namespace {
// Being noreturn, it serves as a guard: code after the call can rely on the value's kind.
[[noreturn]] void wrongKind(const QString &key, const char *expected) {
    // Both texts go in through one arg() call, so a key that itself contains "%2" is left as it
    // is.
    throw DecodingError(QStringLiteral("The value of \"%1\" is not %2.").arg(key, QLatin1String(expected)));
}
}

QJsonObject object(const QByteArray &json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("The data is not valid JSON: %1.").arg(error.errorString()));
    if (!document.isObject())
        throw DecodingError(QStringLiteral("The data is not a JSON object."));
    return document.object();
}

// A missing key and a null value both fail, but with different messages.
QJsonValue required(const QJsonObject &object, const QString &key) {
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw DecodingError(QStringLiteral("The key \"%1\" is missing.").arg(key));
    if (it->isNull())
        throw DecodingError(QStringLiteral("The value of \"%1\" is null.").arg(key));
    return *it;
}

// Checks presence only; a value of the wrong kind is returned and fails later in its typed reader.
std::optional<QJsonValue> optional(const QJsonObject &object, const QString &key) {
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull())
        return std::nullopt;
    return *it;
}

QString string(const QJsonValue &value, const QString &key) {
    // Without this check toString() would turn a number or an object into an empty string.
    if (!value.isString())
        wrongKind(key, "a string");
    return value.toString();
}

bool boolean(const QJsonValue &value, const QString &key) {
    if (!value.isBool())
        wrongKind(key, "a boolean");
    return value.toBool();
}

double number(const QJsonValue &value, const QString &key) {
    // isDouble() is true for whole numbers too, as Qt has one number type for JSON.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        wrongKind(key, "a number");
    return value.toDouble();
}

std::int64_t integer(const QJsonValue &value, const QString &key) {
    const double n = number(value, key);
    // 2^53: beyond it a JSON number no longer names one integer.
    constexpr double exactLimit = 9007199254740992.0;
    // 2.5 is rejected and 2.0 gives 2; the limit itself passes, with either sign. The range has to
    // be checked before the cast, which is undefined for a double outside the 64-bit range.
    if (std::trunc(n) != n || std::fabs(n) > exactLimit)
        wrongKind(key, "an integer");
    return static_cast<std::int64_t>(n);
}

// One item of another kind fails the whole list, so no partial result is returned. An empty array
// gives an empty list.
QStringList strings(const QJsonValue &value, const QString &key) {
    if (!value.isArray())
        wrongKind(key, "an array of strings");
    QStringList result;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            wrongKind(key, "an array of strings");
        result.append(item.toString());
    }
    return result;
}

} // namespace JsonFields
