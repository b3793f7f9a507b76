/*
 * Finds the repository of a note through its project, turns the note's URL into a path relative to
 * that repository, and uses the path to list commits and to check one of them out. Paths come in
 * two spellings, the file's own and the same text in Unicode form C, because a tree may hold
 * either. Listing and checkout catch GitError themselves, so a failure means fewer commits or a
 * log line, not an exception. The functions at the end handle something separate: an item per note
 * in the project's history folder, which is deleted or moved by plain file operations.
 */
#include "core/Business/Note.h"

#include "core/Business/Project.h"
#include "core/Business/Revision.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlPaths.h"
#include "core/Git/Commit.h"
#include "core/Git/FileHistoryIterator.h"
#include "core/Git/GitError.h"
#include "core/Git/Repository.h"
#include "core/Git/Tree.h"
#include "platform/FileMove.h"
#include "platform/Log.h"
#include "platform/PosixError.h"

#include <QDir>
#include <QFileInfo>

// A note's history in its folder's repository, and its restore from a commit.

namespace {

// Symbolic links resolved, also for a file that does not exist (yet).
QString canonical(const QString &path) {
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty())
        return real;
    // Qt gives an empty canonical path for a file that does not exist, so only its folder is
    // resolved and the name put back: with /a linking to /b, a missing /a/n.md gives /b/n.md. If
    // the folder is missing too, links stay unresolved.
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(path) : folder + QLatin1Char('/') + info.fileName();
}

// Joins a letter and its combining accent into one character where Unicode has one, so "e" plus an
// acute accent becomes "é".
QString composed(const QString &path) {
    return path.normalized(QString::NormalizationForm_C);
}

// The path in the file's own spelling: the prefix, with `history` a bundle's text file.
std::optional<QString> ownGitPath(const Note &note, bool history) {
    auto path = note.getGitPathPrefix();
    if (!path)
        return std::nullopt;
    // A bundle is a folder, while its history is that of the text file inside. Without a content
    // file the folder's own path is kept.
    if (history && note.isTextBundle()) {
        if (const auto content = note.getContentFileURL())
            *path += QLatin1Char('/') + lastPathComponent(*content);
    }
    return path;
}

}

std::shared_ptr<Project> Note::getGitProject() const {
    const auto folder = project();
    return folder ? folder->getGitProject() : nullptr;
}

bool Note::hasGitRepository() const {
    return getGitProject() != nullptr;
}

std::optional<QString> Note::getGitPathPrefix() const {
    const auto gitProject = getGitProject();
    if (!gitProject)
        return std::nullopt;
    // Both paths are resolved the same way; a linked path on one side only would fail the prefix
    // test below.
    const QString notePath = canonical(url().toLocalFile());
    const QString folderPath = canonical(gitProject->url.toLocalFile());
    // Once, at the start and up to a component boundary: "/n" in "/n/x/n/a.md" gives "x/n/a.md".
    const QString prefix = folderPath.endsWith(QLatin1Char('/')) ? folderPath : folderPath + QLatin1Char('/');
    // The slash at the end of the prefix keeps "/nb/a.md" out of "/n", and the size test makes
    // sure that the result is never empty.
    if (!notePath.startsWith(prefix) || notePath.size() == prefix.size())
        return std::nullopt;
    return notePath.mid(prefix.size());
}

std::optional<QString> Note::getGitPath(bool history) const {
    const auto path = ownGitPath(*this, history);
    if (!path)
        return std::nullopt;
    return composed(*path);
}

std::vector<Commit> Note::getCommits() const {
    const auto gitProject = getGitProject();
    // Offered only once the folder's history has been cached.
    if (!gitProject || !gitProject->hasCommitsDiffsCache())
        return {};
    const auto own = ownGitPath(*this, true);
    if (!own)
        return {};
    std::shared_ptr<Repository> repository;
    try {
        repository = gitProject->getRepository();
    } catch (const GitError &error) {
        Log::line(error.associatedValue());
        return {};
    }
    // Declared outside the try, so that what was collected before an error is still returned.
    std::vector<Commit> commits;
    try {
        FileHistoryIterator iterator(repository, composed(*own), QStringLiteral("HEAD"), gitProject, *own);
        for (const OID &id : iterator.walk()) {
            try {
                commits.push_back(repository->commitLookup(id));
            } catch (const GitError &) {
                // Left out; the others are still listed.
            }
        }
    } catch (const GitError &) {
        // No commit to walk from: no history.
    }
    return commits;
}

void Note::checkout(const Commit &commit) const {
    const auto gitProject = getGitProject();
    if (!gitProject)
        return;
    try {
        // The prefix, not the history path: for a bundle the whole folder is restored, not just
        // its text file.
        const auto own = getGitPathPrefix();
        if (!own) {
            Log::line(QStringLiteral("Unable to restore ") + url().toLocalFile()
                      + QStringLiteral(": it does not lie in its repository's folder"));
            return;
        }
        const auto repository = gitProject->getRepository();
        // Looked up again by its id, so that the tree and the checkout use an object of the
        // repository just obtained.
        const Commit found = repository->commitLookup(commit.oid());
        const Tree tree = found.tree();
        // The composed spelling wins if the tree has it, and the file's own is the fallback. If
        // neither is there, the composed one remains and is what the log shows.
        QString path = composed(*own);
        if (!tree.entry(path) && tree.entry(*own))
            path = *own;
        // A commit without the note would make the checkout do nothing and say it succeeded.
        if (!tree.entry(path)) {
            Log::line(QStringLiteral("Unable to restore ") + path + QStringLiteral(": commit ") + commit.oid().sha()
                      + QStringLiteral(" does not hold it"));
            return;
        }
        repository->checkout(found, path);
        Log::line(QStringLiteral("Successful checkout"));
    } catch (const GitError &error) {
        Log::line(error.associatedValue());
    }
}

void Note::saveRevision() {
    if (const auto gitProject = getGitProject())
        gitProject->saveRevision(std::nullopt);
}

std::vector<Revision> Note::listRevisions() const {
    std::vector<Revision> revisions;
    for (Commit &commit : getCommits()) {
        // Read before the commit is moved into the revision on the next line.
        const double timestamp = static_cast<double>(commit.date().toSecsSinceEpoch());
        revisions.push_back(Revision{timestamp, std::nullopt, std::move(commit)});
    }
    return revisions;
}

void Note::restore(const Revision &revision) {
    if (!hasGitRepository() || !revision.commit)
        return;
    checkout(*revision.commit);
    // checkout() reports no result, so the note is read again even if nothing was restored. The
    // arguments ask for the creation date and the tags to be loaded as well.
    forceLoad(false, true);
}

std::optional<QUrl> Note::getRepositoryUrl() const {
    const auto folder = project();
    if (!folder)
        return std::nullopt;
    return appendingPathComponent(folder->getHistoryURL(), name());
}

void Note::dropRevisions() const {
    if (const auto revisions = getRepositoryUrl()) {
        try {
            FileMove::removeItem(revisions->toLocalFile());
        } catch (const PosixError &) {
        }
    }
}

void Note::moveHistory(const QUrl &src, const QUrl &dst) const {
    const auto folder = project();
    if (!folder)
        return;
    const QString ownStore = folder->getHistoryURL().toLocalFile();
    // The history folder of the project that holds the file. The note's own project stands in when
    // no project is known there, when a source store is not a directory, or when a destination
    // store cannot be created.
    const auto storeOf = [&](const QUrl &file, bool create) {
        const auto at = Storage::shared().getProjectBy(deletingLastPathComponent(file));
        if (!at)
            return ownStore;
        const QString store = at->getHistoryURL().toLocalFile();
        if (create && QDir().mkpath(store))
            return store;
        return !create && QFileInfo(store).isDir() ? store : ownStore;
    };
    const QString from = storeOf(src, false) + QLatin1Char('/') + lastPathComponent(src);
    const QString to = storeOf(dst, true) + QLatin1Char('/') + lastPathComponent(dst);
    // Without a history there is nothing to move, and a directory already at the destination is
    // left as it is, not merged or replaced.
    if (!QFileInfo::exists(from) || QFileInfo(to).isDir())
        return;
    try {
        FileMove::moveItem(from, to);
    } catch (const PosixError &error) {
        Log::line(QStringLiteral("History transfer ") + error.localizedDescription());
    }
}
