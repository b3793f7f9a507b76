#include "platform/PrivateTempFolder.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString basePath() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/quirnel");
    return QDir::tempPath() + QStringLiteral("/quirnel-") + QString::number(::getuid());
}

// Makes the folder if missing, then insists it is a real folder of ours with mode 0700.
bool makePrivate(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

bool isPlainName(const QString &name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && !name.contains(QLatin1Char('/'));
}

}

namespace PrivateTempFolder {

std::optional<QString> path() {
    const QString base = basePath();
    if (!makePrivate(base))
        return std::nullopt;
    return base;
}

std::optional<QString> subfolder(const QString &name) {
    if (!isPlainName(name))
        return std::nullopt;
    const auto base = path();
    if (!base)
        return std::nullopt;
    const QString sub = *base + QLatin1Char('/') + name;
    if (!makePrivate(sub))
        return std::nullopt;
    return sub;
}

void removeSubfolder(const QString &name) {
    if (!isPlainName(name))
        return;
    if (const auto base = path())
        QDir(*base + QLatin1Char('/') + name).removeRecursively();
}

void removeStaleContents() {
    const auto base = path();
    if (!base)
        return;
    QDir dir(*base);
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

}
