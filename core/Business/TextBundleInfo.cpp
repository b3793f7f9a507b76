/*
 * Turns the JSON of a TextBundle's info file into a struct, reading the required fields first, so
 * a missing one ends decoding before the optional ones are looked at.
 */
#include "core/Business/TextBundleInfo.h"

#include "core/JsonFields.h"

TextBundleInfo TextBundleInfo::decode(const QByteArray &json) {
    using namespace JsonFields;
    const QJsonObject root = object(json);
    TextBundleInfo info;
    info.version = integer(required(root, QStringLiteral("version")), QStringLiteral("version"));
    info.type = string(required(root, QStringLiteral("type")), QStringLiteral("type"));
    // An absent key leaves the field empty, but a present one must still have the right type.
    if (const auto value = optional(root, QStringLiteral("flatExtension")))
        info.flatExtension = string(*value, QStringLiteral("flatExtension"));
    if (const auto value = optional(root, QStringLiteral("created")))
        info.created = integer(*value, QStringLiteral("created"));
    if (const auto value = optional(root, QStringLiteral("modified")))
        info.modified = integer(*value, QStringLiteral("modified"));
    return info;
}
