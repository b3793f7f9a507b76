/*
 * Builds a multipart/form-data request body in memory: text fields first, then files, each opened
 * by the same boundary line, and a closing line at the end. The boundary passed in must be the one
 * named in the request's Content-Type header, or the receiver cannot find the parts.
 */
#include "core/Business/MultipartBody.h"

#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "core/TextError.h"

#include <QFile>
#include <QUuid>

namespace MultipartBody {

namespace {
const QByteArray crlf = QByteArrayLiteral("\r\n");
}

QString makeBoundary() {
    return QStringLiteral("Boundary-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QByteArray quotedName(const QString &name) {
    QByteArray bytes = name.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return bytes;
}

QByteArray createBody(const QList<std::pair<QString, QString>> &parameters, const QList<QUrl> &files,
                      const QString &boundary) {
    const QByteArray boundaryLine = QByteArrayLiteral("--") + boundary.toUtf8() + crlf;
    QByteArray body;
    for (const auto &[name, value] : parameters) {
        body += boundaryLine;
        body += QByteArrayLiteral("Content-Disposition: form-data; name=\"") + quotedName(name) + '"' + crlf + crlf;
        // This CR LF belongs to the delimiter that follows, so the receiver gets the value without
        // it.
        body += value.toUtf8() + crlf;
    }
    int number = 0;
    for (const QUrl &url : files) {
        QFile file(url.toLocalFile());
        if (!url.isLocalFile() || !file.open(QIODevice::ReadOnly))
            throw TextError(QStringLiteral("The file “%1” couldn’t be opened: %2")
                                .arg(lastPathComponent(url), url.isLocalFile() ? file.errorString() : QStringLiteral("not a local file")));
        const QByteArray bytes = file.readAll();
        // readAll returns whatever it got before a failure, and an empty result is also right for
        // an empty file; only error() tells them apart.
        if (file.error() != QFileDevice::NoError)
            throw TextError(QStringLiteral("The file “%1” couldn’t be read: %2").arg(lastPathComponent(url), file.errorString()));
        body += boundaryLine;
        body += QByteArrayLiteral("Content-Disposition: form-data; name=\"entity_") + QByteArray::number(++number)
              + QByteArrayLiteral("\"; filename=\"") + quotedName(lastPathComponent(url)) + '"' + crlf;
        body += QByteArrayLiteral("Content-Type: ") + mimeType(url).toUtf8() + crlf + crlf;
        body += bytes + crlf;
    }
    // The "--" after the boundary marks the end; with no fields and no files the body is this line
    // alone.
    body += QByteArrayLiteral("--") + boundary.toUtf8() + QByteArrayLiteral("--") + crlf;
    return body;
}

}
