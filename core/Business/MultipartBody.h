#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

// The multipart/form-data bodies sent to the publishing service.
namespace MultipartBody {

// "Boundary-" and a fresh upper-case UUID; a new one for every request.
QString makeBoundary();

// Text fields in the given order, then each file as "entity_1", "entity_2"… with its file name
// and MIME type, every part closed by CR LF, then the closing line. Throws TextError with the
// reading failure when a file cannot be read; no body is made then.
QByteArray createBody(const QList<std::pair<QString, QString>> &parameters, const QList<QUrl> &files,
                      const QString &boundary);

// A name as it may stand between the quotes of a Content-Disposition header: '"', CR and LF
// become %22, %0D and %0A, as browsers write form data, so no name can end the quotes or the line.
QByteArray quotedName(const QString &name);

}
