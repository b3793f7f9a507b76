#include "core/Business/DirectoryScan.h"

#include "core/BackgroundPause.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "platform/DirectoryEntries.h"
#include "platform/Log.h"
#include "platform/PosixError.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {
// Note files, attachments and caches by extension or by name.
const QSet<QString> &skipNames() {
    static const QSet<QString> names{
        QStringLiteral("md"),     QStringLiteral("markdown"), QStringLiteral("txt"),  QStringLiteral("fountain"),
        QStringLiteral("textbundle"), QStringLiteral("etp"),  QStringLiteral("jpg"),  QStringLiteral("png"),
        QStringLiteral("gif"),    QStringLiteral("jpeg"),     QStringLiteral("json"), QStringLiteral("JPG"),
        QStringLiteral("PNG"),    QStringLiteral(".icloud"),  QStringLiteral(".cache"), QStringLiteral(".Trash"),
        QStringLiteral("i")};
    return names;
}

// Attachment folders and the trash, as whole names: "filesystem" or "Trash talk" are ordinary.
const QSet<QString> &skipFolderNames() {
    static const QSet<QString> names{QStringLiteral("assets"), QStringLiteral("files"), QStringLiteral("Trash")};
    return names;
}

struct Candidate {
    QString path;
    // errno of a failed lstat, else 0.
    int statError = 0;
    bool isDirectory = false;
};

// The text after the last dot of a name; a leading dot starts the name, not an extension.
QStringView extensionOf(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? QStringView(name).mid(dot + 1) : QStringView();
}

bool isSkipped(const QString &name, const QString &path, const std::optional<QString> &trashPath) {
    return name.startsWith(u'.') || skipNames().contains(extensionOf(name).toString()) || skipNames().contains(name) ||
           skipFolderNames().contains(name) || (trashPath && *trashPath == path);
}

void walkEntries(const QString &folder, const QStringList &names, const std::optional<QString> &trashPath,
                 QList<Candidate> &candidates, QStringList &unreadable);

void walk(const QString &folder, const std::optional<QString> &trashPath, QList<Candidate> &candidates,
          QStringList &unreadable) {
    // Between folders: a search keystroke answered meanwhile has the processors first.
    BackgroundPause::yield();
    QStringList names;
    try {
        names = directoryEntriesExceptFiles(folder);
    } catch (const PosixError &error) {
        // A folder that is gone holds nothing; one that cannot be read holds something unknown.
        if (error.code() != ENOENT && error.code() != ENOTDIR)
            unreadable.append(folder);
        return;
    }
    walkEntries(folder, names, trashPath, candidates, unreadable);
}

// `names` leaves out what the folder records as regular files: only directories are accepted,
// so a file could only have been stat'ed and dropped.
void walkEntries(const QString &folder, const QStringList &names, const std::optional<QString> &trashPath,
                 QList<Candidate> &candidates, QStringList &unreadable) {
    for (const QString &name : names) {
        const QString path = folder + u'/' + name;
        if (isSkipped(name, path, trashPath))
            continue;
        struct stat status {};
        Candidate candidate{path};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            candidate.statError = errno;
        else
            candidate.isDirectory = S_ISDIR(status.st_mode);
        candidates.append(candidate);
        if (candidate.isDirectory)
            walk(path, trashPath, candidates, unreadable);
    }
}
}

std::optional<DirectoryScan> DirectoryScan::run(const QUrl &folder, int limit, const std::optional<QUrl> &trash) {
    const QString root = standardized(folder).toLocalFile();
    std::optional<QString> trashPath;
    if (trash)
        trashPath = standardized(*trash).toLocalFile();

    DirectoryScan scan;
    QList<Candidate> candidates;
    QStringList names;
    try {
        names = directoryEntriesExceptFiles(root);
    } catch (const PosixError &) {
        return std::nullopt;
    }
    walkEntries(root, names, trashPath, candidates, scan.unreadable);

    int count = 0;
    for (const Candidate &candidate : candidates) {
        if (candidate.statError != 0) {
            Log::line(QStringLiteral("Error: ") + u' ' + candidate.path + QStringLiteral(": ") +
                      QString::fromLocal8Bit(std::strerror(candidate.statError)));
            continue;
        }
        if (!candidate.isDirectory)
            continue;
        const QUrl url = standardized(QUrl::fromLocalFile(candidate.path));
        if (isHidden(url))
            continue;
        ++count;
        scan.accepted.append(url);
        if (count > limit)
            break;
    }
    return scan;
}
