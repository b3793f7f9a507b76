/*
 * Converts the publishing service's reply between JSON bytes and APIResponse. Decoding is all or
 * nothing: the strict UTF-8 check, the parser and the type check of each member run in that order,
 * and the first failure gives an absent result.
 */
#include "core/Business/APIResponse.h"

#include "core/Extensions/TextDecoding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// False when the member is there with a type other than string or null.
bool readMember(const QJsonObject &object, const QString &key, std::optional<QString> &into) {
    // value() gives Undefined for a missing key, so missing and null both succeed and leave `into`
    // as it was: {"id":null} decodes like {}.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    into = value.toString();
    return true;
}

}

std::optional<APIResponse> APIResponse::decode(const QByteArray &body) {
    // The JSON reader would let malformed UTF-8 through as replacement characters.
    if (!decodeStrictUtf8(body))
        return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    APIResponse response;
    if (!readMember(object, QStringLiteral("id"), response.id) || !readMember(object, QStringLiteral("error"), response.error))
        return std::nullopt;
    return response;
}

// An empty string still counts as present and is written; with both members absent the result is
// {}.
QByteArray APIResponse::encode() const {
    QJsonObject object;
    if (id)
        object.insert(QStringLiteral("id"), *id);
    if (error)
        object.insert(QStringLiteral("error"), *error);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
