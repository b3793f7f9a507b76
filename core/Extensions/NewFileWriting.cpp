/*
 * Creates files so that the final name appears only once the content is complete, and not over an
 * existing entry. writeNewFile and copyToNewFile hand a fill function to createNewFile, which runs
 * it on a temporary file, syncs that and renames it. moveToNewFile tries the rename directly and
 * copies only across file systems.
 */
#include "core/Extensions/NewFileWriting.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Renames without replacing; file systems without that flag fall back to a hard link.
bool renameNoReplace(const QString &from, const QString &to, int &code) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    code = errno;
    // These codes can mean that the flag or the call is not supported. Others go to the caller:
    // moveToNewFile relies on seeing EXDEV.
    if (code != EINVAL && code != ENOSYS)
        return false;
    // link fails when the new name is taken, so this path does not replace anything either. Until
    // the unlink the file has both names.
    if (::link(a.constData(), b.constData()) != 0) {
        code = errno;
        return false;
    }
    ::unlink(a.constData());
    return true;
}

bool exists(const QString &path) {
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, which still occupies the name.
    return info.exists() || info.isSymLink();
}

// Filled under a temporary name in the target's folder, then linked into place.
bool createNewFile(const QString &path, const std::function<bool(QFile &)> &fill, QString &error) {
    const QFileInfo target(path);
    // This only gives an early, readable error; a file created after the check still makes the
    // rename fail.
    if (exists(path)) {
        error = QStringLiteral("The file \"%1\" already exists.").arg(target.fileName());
        return false;
    }
    // The same folder means the same file system, which the rename needs.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.XXXXXX.tmp"));
    if (!temp.open()) {
        error = temp.errorString();
        return false;
    }
    // flush hands Qt's buffer to the system and fsync waits for the disk; both must come before
    // the rename.
    if (!fill(temp) || !temp.flush() || ::fsync(temp.handle()) != 0) {
        // Text already in error is kept, so a read error reported by fill is not overwritten.
        if (error.isEmpty())
            error = temp.errorString();
        return false;
    }
    // The usual mode of a new file rather than the temporary file's private one; reading the
    // umask would mean changing it, which races with other threads.
    ::fchmod(temp.handle(), 0644);
    int code = 0;
    if (!renameNoReplace(temp.fileName(), path, code)) {
        error = systemError(code);
        return false;
    }
    // Switched off only after the rename, so that a failure further up still deletes the temporary
    // file.
    temp.setAutoRemove(false);
    return true;
}

}

bool writeNewFile(const QString &path, const QByteArray &data, QString &error) {
    return createNewFile(path, [&](QFile &out) { return out.write(data) == data.size(); }, error);
}

bool copyToNewFile(const QString &source, const QString &destination, QString &error) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // In pieces: a video is never held whole in memory.
    return createNewFile(
        destination,
        [&](QFile &out) {
            QByteArray chunk(1 << 20, Qt::Uninitialized);
            for (;;) {
                const qint64 read = file.read(chunk.data(), chunk.size());
                if (read < 0) {
                    error = file.errorString();
                    return false;
                }
                if (read == 0)
                    return true;
                // A short write sets no reason here; createNewFile then takes the temporary
                // file's.
                if (out.write(chunk.constData(), read) != read)
                    return false;
            }
        },
        error);
}

bool moveToNewFile(const QString &source, const QString &destination, QString &error) {
    if (!exists(source)) {
        error = QStringLiteral("The file \"%1\" does not exist.").arg(QFileInfo(source).fileName());
        return false;
    }
    int code = 0;
    if (renameNoReplace(source, destination, code))
        return true;
    if (code != EXDEV) {
        error = systemError(code);
        return false;
    }
    // The source is removed only once the copy is in place, so a failed copy leaves it where it
    // was.
    if (!copyToNewFile(source, destination, error))
        return false;
    QFile::remove(source);
    return true;
}

// "a/..b" gives "b"; a name ending in "/" has an empty last component and gives an empty result.
QString plainFileName(const QString &name) {
    QString plain = name.section(u'/', -1);
    while (plain.startsWith(u'.'))
        plain.remove(0, 1);
    return plain;
}
