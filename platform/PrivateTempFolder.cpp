/*
 * Builds the per-user base folder's path from the environment and hands it out only after
 * PrivateFolder::ensure() has accepted it. The other functions go through path() too, so that
 * check is repeated on each use.
 */
#include "platform/PrivateTempFolder.h"

#include "platform/PrivateFolder.h"

#include <QDir>

#include <unistd.h>

namespace {

QString basePath() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/quirnel");
    return QDir::tempPath() + QStringLiteral("/quirnel-") + QString::number(::getuid());
}

// Keeps a name to one level below the base: an empty name or "." would mean the base itself, ".."
// its parent.
bool isPlainName(const QString &name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && !name.contains(QLatin1Char('/'));
}

}

namespace PrivateTempFolder {

std::optional<QString> path() {
    const QString base = basePath();
    if (!PrivateFolder::ensure(base))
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
    if (!PrivateFolder::ensure(sub))
        return std::nullopt;
    return sub;
}

void removeSubfolder(const QString &name) {
    if (!isPlainName(name))
        return;
    if (const auto base = path())
        QDir(*base + QLatin1Char('/') + name).removeRecursively();
}

// Empties the whole base folder, so it must run before anything still needed is put there.
void removeStaleContents() {
    const auto base = path();
    if (!base)
        return;
    QDir dir(*base);
    // Hidden and System are needed to list dot files, dangling links and sockets as well.
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // isDir() follows links, hence the second test: a link to a folder is removed as a link
        // and its target is left alone.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

}
