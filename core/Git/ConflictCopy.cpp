/*
 * Finds free names for conflict copies and puts files or new content there. For a checkout,
 * keepFilesReplacedBy() walks the target tree, and visitEntry() compares each entry with the work
 * tree and collects in a TreeWalk the paths that would be replaced. Copying starts only after the
 * whole walk has succeeded, so a failed comparison leaves no copies behind. Errors from the file
 * helpers come out as GitError.
 */
#include "core/Git/ConflictCopy.h"

#include "core/Business/ConflictCopier.h"
#include "core/Git/GitError.h"
#include "core/Git/Repository.h"
#include "core/Git/Tree.h"
#include "platform/AtomicFile.h"
#include "platform/FileMove.h"
#include "platform/PosixError.h"

#include <QFile>
#include <QFileInfo>

#include <QSet>

#include <git2.h>
#include <sys/stat.h>

namespace {

struct TreeWalk {
    Repository *repository;
    QString workdir;
    // A set, since several changed files of one bundle lead to the same path, which must be copied
    // once.
    QSet<QString> replaced;
    // Filled when hashing a file fails, so the caller can tell which file it was.
    QString failure;
};

// A file inside a TextBundle is kept as the whole bundle, so the copy is a note of its own.
void markReplaced(TreeWalk &walk, const QString &relative) {
    const qsizetype bundle = relative.indexOf(QStringLiteral(".textbundle/"), 0, Qt::CaseInsensitive);
    // The 11 is the length of ".textbundle" without the slash: for "a/Note.textbundle/text.md" the
    // match is at 6, and the first 17 characters are "a/Note.textbundle".
    walk.replaced.insert(walk.workdir + (bundle < 0 ? relative : relative.left(bundle + 11)));
}

// Per entry of the tree: a local file where the tree has a folder, a local folder where it has a
// file, or a local file of other content is what a forced checkout would replace.
int visitEntry(const char *root, const git_tree_entry *entry, void *payload) {
    auto *walk = static_cast<TreeWalk *>(payload);
    const QString relative = QString::fromUtf8(root) + QString::fromUtf8(git_tree_entry_name(entry));
    const QString local = walk->workdir + relative;
    struct stat st {};
    // lstat looks at a link itself, so a dangling link counts as present. Where nothing is found,
    // nothing can be lost; below a missing folder each entry ends here too.
    if (::lstat(QFile::encodeName(local).constData(), &st) != 0)
        return 0;
    if (git_tree_entry_type(entry) == GIT_OBJECT_TREE) {
        if (!S_ISDIR(st.st_mode))
            markReplaced(*walk, relative);
        // In a pre-order walk a positive result skips the folder's entries and lets the walk go
        // on, while a negative one stops it.
        return S_ISDIR(st.st_mode) ? 0 : 1; // nothing below a file to look at
    }
    if (S_ISDIR(st.st_mode)) {
        // The checkout needs the name for a file, so the whole local folder is kept.
        markReplaced(*walk, relative);
        return 0;
    }
    git_oid id;
    // Hashes the file as git would store it, with the filters for its path applied, so that
    // converted line endings alone do not count as a difference. Nothing is written to the
    // repository.
    const int result = git_repository_hashfile(&id, walk->repository->pointer(), QFile::encodeName(local).constData(),
                                               GIT_OBJECT_BLOB, nullptr);
    if (result != 0) {
        walk->failure = relative + QStringLiteral(": ") + git_error_message();
        return -1;
    }
    if (!git_oid_equal(&id, git_tree_entry_id(entry)))
        markReplaced(*walk, relative);
    return 0;
}

GitError copyError(const QString &path, const QString &description) {
    return GitError::unknownError(QStringLiteral("Unable to keep a conflict copy of ") + path, GIT_ERROR, description);
}

}

namespace ConflictCopy {

QString freePath(const QString &path, const QDateTime &date) {
    const QFileInfo file(path);
    const QString folder = file.path() + QLatin1Char('/');
    // A dot at position 0 starts a hidden name, not an extension: ".gitignore" has none, "note.md"
    // has "md".
    const QString extension = file.fileName().lastIndexOf(QLatin1Char('.')) > 0 ? file.suffix() : QString();
    QDateTime stamp = date;
    // Tries the given time and up to 999 seconds after it, so from 12:00:00 the last name tried is
    // for 12:16:39.
    for (int attempt = 0; attempt < 1000; ++attempt, stamp = stamp.addSecs(1)) {
        QString name = ConflictCopier::copyName(file.fileName(), stamp, extension);
        if (extension.isEmpty())
            name.chop(1); // no dot before an extension the file does not have
        // exists() follows links and is false for a dangling one, so links are tested separately
        // to keep their names from being taken.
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

QStringList keepFilesReplacedBy(Repository &repository, const Tree &tree) {
    // Null for a bare repository, which has no files to keep. Otherwise the path ends in a slash,
    // so relative paths can be appended directly.
    const char *workdir = git_repository_workdir(repository.pointer());
    TreeWalk walk{&repository, QString::fromUtf8(workdir ? workdir : ""), {}, {}};
    if (walk.workdir.isEmpty())
        return {};
    const int result = git_tree_walk(tree.gitTree(), GIT_TREEWALK_PRE, visitEntry, &walk);
    // A failure recorded by visitEntry() names the file; any other comes from the walk itself and
    // is reported with libgit2's own error.
    if (result != 0 && !walk.failure.isEmpty())
        throw GitError::unknownError(QStringLiteral("Unable to compare the folder's files with the remote's"), result,
                                     walk.failure);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to compare the folder's files with the remote's"), result);
    QStringList copies;
    // The set has no fixed order, so neither have the copies. If one copy fails, those already
    // made stay.
    for (const QString &path : std::as_const(walk.replaced))
        copies.append(copyBeside(path));
    return copies;
}

}
