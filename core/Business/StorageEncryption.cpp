// Temporary folders for unlocked copies of encrypted notes.
#include "core/Business/Storage.h"

#include "platform/PrivateTempFolder.h"

#include <QFile>
#include <QUuid>

#include <sys/stat.h>

namespace {
const QString encryptionFolderName = QStringLiteral("Encryption");
}

std::optional<QUrl> Storage::makeTempEncryptionDirectory() const {
    const std::optional<QString> parent = PrivateTempFolder::subfolder(encryptionFolderName);
    if (!parent)
        return std::nullopt;
    const QString path = *parent + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // A fresh name: an existing folder is never reused.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

void Storage::removeTempEncryptionDirectory() {
    PrivateTempFolder::removeSubfolder(encryptionFolderName);
}
