/*
 * Keeps a creation date as ISO text in an extended attribute and reads it back. fileCreationDate
 * tries that attribute first, so a date written by setFileCreationDate takes precedence over the
 * birth time.
 */
#include "core/Extensions/FileCreationDate.h"

#include "core/Extensions/UrlExtensions.h"
#include "platform/ExtendedAttributes.h"

std::optional<QDateTime> storedCreationDate(const QUrl &url) {
    return storedCreationDate(url.toLocalFile());
}

std::optional<QDateTime> storedCreationDate(const QString &path) {
    const std::optional<QByteArray> value = ExtendedAttributes::find(path, ExtendedAttributeName::creationDate);
    if (!value)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(*value), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> fileCreationDate(const QUrl &url) {
    if (auto stored = storedCreationDate(url))
        return stored;
    // Also reached when the attribute holds text that does not parse.
    if (const auto found = attributes(url))
        return found->creationDate;
    return std::nullopt;
}

void setFileCreationDate(const QUrl &url, const QDateTime &date) {
    // Written in UTC, so the text names the same moment whatever the local time zone;
    // storedCreationDate parses this same format.
    setExtendedAttribute(url, date.toUTC().toString(Qt::ISODateWithMs).toLatin1(), ExtendedAttributeName::creationDate);
}
