#include "core/Git/ConflictCopy.h"

#include "core/Business/ConflictCopier.h"
#include "core/Git/GitError.h"
#include "platform/AtomicFile.h"
#include "platform/FileMove.h"
#include "platform/PosixError.h"

#include <QFileInfo>

#include <git2.h>

namespace {

GitError copyError(const QString &path, const QString &description) {
    return GitError::unknownError(QStringLiteral("Unable to keep a conflict copy of ") + path, GIT_ERROR, description);
}

}

namespace ConflictCopy {

QString freePath(const QString &path, const QDateTime &date) {
    const QFileInfo file(path);
    const QString folder = file.path() + QLatin1Char('/');
    const QString extension = file.fileName().lastIndexOf(QLatin1Char('.')) > 0 ? file.suffix() : QString();
    QDateTime stamp = date;
    for (int attempt = 0; attempt < 1000; ++attempt, stamp = stamp.addSecs(1)) {
        QString name = ConflictCopier::copyName(file.fileName(), stamp, extension);
        if (extension.isEmpty())
            name.chop(1); // no dot before an extension the file does not have
        if (!QFileInfo::exists(folder + name) && !QFileInfo(folder + name).isSymLink())
            return folder + name;
    }
    throw copyError(path, QStringLiteral("every name is taken"));
}

QString copyBeside(const QString &path) {
    const QString copy = freePath(path, QFileInfo(path).lastModified());
    try {
        FileMove::copyItem(path, copy);
    } catch (const PosixError &error) {
        throw copyError(path, error.localizedDescription());
    }
    return copy;
}

QString writeBeside(const QString &path, const QByteArray &content, const QDateTime &date) {
    const QString copy = freePath(path, date);
    try {
        AtomicFile::write(copy, content);
    } catch (const PosixError &error) {
        throw copyError(path, error.localizedDescription());
    }
    return copy;
}

}
