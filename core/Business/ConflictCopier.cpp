/*
 * Copies conflict versions of a note into the note's own folder. resolveConflict asks the provider
 * for the unresolved versions, builds a target path for each with copyName, and hands the work to
 * copyItem, which recurses through folders and reports failure as text instead of throwing. A
 * failure ends the work for that version only; the loop goes on with the next.
 */
#include "core/Business/ConflictCopier.h"

#include "platform/Log.h"
#include "platform/PosixError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The size test keeps "/" itself whole; "/n/A.textbundle/" becomes "/n/A.textbundle".
QString withoutTrailingSlashes(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString lastPathComponent(const QString &path) {
    const QString trimmed = withoutTrailingSlashes(path);
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole name is kept.
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

// A leading dot starts a hidden name, not an extension.
qsizetype extensionDot(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : -1;
}

// Only the last extension goes: "a.b.md" gives "a.b", while ".hidden" stays whole.
QString deletingPathExtension(const QString &name) {
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QString pathExtension(const QString &name) {
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QByteArray native(const QString &path) {
    return QFile::encodeName(path);
}

// Copies a file, or a folder with everything in it; symbolic links are copied as links.
// Never replaces an existing item. Returns the error's description on failure.
std::optional<QString> copyItem(const QString &from, const QString &to) {
    struct stat st {};
    if (::lstat(native(from).constData(), &st) != 0)
        return posixError(errno).localizedDescription();
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(static_cast<qsizetype>(st.st_size) + 1, '\0');
        const ssize_t length = ::readlink(native(from).constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0)
            return posixError(errno).localizedDescription();
        // readlink writes no terminating zero; cutting to the returned length makes QByteArray put
        // one there, which symlink needs.
        target.truncate(length);
        if (::symlink(target.constData(), native(to).constData()) != 0)
            return posixError(errno).localizedDescription();
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) {
        QFile source(from);
        if (!source.copy(to))
            return source.errorString();
        return std::nullopt;
    }
    // mkdir fails when anything has that name, so `fail` below can only delete a folder this call
    // made. Mode 0700 lets the copy be filled whatever the source's mode is.
    if (::mkdir(native(to).constData(), 0700) != 0)
        return posixError(errno).localizedDescription();
    // From here on the folder is ours: a partial copy must not pass for a finished one.
    const auto fail = [&to](QString error) {
        QDir(to).removeRecursively();
        return std::optional<QString>(std::move(error));
    };
    const QDir folder(from);
    // Hidden and System bring in dot files and broken links, which the listing would otherwise
    // leave out of the copy.
    const auto entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        if (const auto error = copyItem(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
            return fail(*error);
    }
    // Set last: a source folder with mode 0500 would otherwise stop its own copy from being
    // filled.
    if (::chmod(native(to).constData(), st.st_mode & 07777) != 0)
        return fail(posixError(errno).localizedDescription());
    return std::nullopt;
}

void logError(const QString &description) {
    Log::line(QStringLiteral("Conflict resolving error: ") + QLatin1Char(' ') + description);
}

} // namespace

ConflictCopier::ConflictCopier(std::shared_ptr<FileVersionProvider> provider)
    : m_provider(std::move(provider)) {}

QString ConflictCopier::copyName(const QString &localizedName, const QDateTime &modificationDate,
                                 const QString &extension) {
    // UTC makes the name independent of the local time zone: 14:30:05 at UTC+2 is stamped with
    // T123005.
    const QString stamp = modificationDate.toTimeZone(QTimeZone::utc())
                              .toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    return deletingPathExtension(lastPathComponent(localizedName)) + QStringLiteral(" (CONFLICT ") + stamp
        + QStringLiteral(").") + extension;
}

void ConflictCopier::resolveConflict(const QUrl &url, const std::function<void()> &willCopy) const {
    if (!m_provider)
        return;
    const auto versions = m_provider->unresolvedConflictVersions(url);
    if (versions.empty())
        return;
    // A bundle's folder URL may end in a slash. Left on, it would make `folder` the bundle itself,
    // and the copies would land inside the note.
    const QString notePath = withoutTrailingSlashes(url.toLocalFile());
    const QString folder = notePath.left(notePath.lastIndexOf(QLatin1Char('/')));
    const QString extension = pathExtension(lastPathComponent(notePath));

    for (const auto &version : versions) {
        const auto date = version->modificationDate();
        const auto name = version->localizedName();
        // Without a date or a name no file name can be built, so the version is passed over and
        // stays unresolved.
        if (!date || !name)
            continue;
        const QString copyPath = folder + QLatin1Char('/') + copyName(*name, *date, extension);
        if (QFileInfo::exists(copyPath)) {
            version->setResolved(true);
            continue;
        }
        // Runs before the copy is tried, so also ahead of one that then fails.
        if (willCopy)
            willCopy();
        const QString source = withoutTrailingSlashes(version->url().toLocalFile());
        if (const auto error = copyItem(source, copyPath)) {
            // Stays unresolved, so the service keeps its content until a copy exists.
            logError(*error);
            continue;
        }
        // Readable by whoever may read the note, and by nobody else.
        struct stat st {};
        // A failed chmod is only logged: the content is already saved, so the version still counts
        // as resolved.
        if (::stat(native(notePath).constData(), &st) == 0
            && ::chmod(native(copyPath).constData(), st.st_mode & 07777) != 0)
            logError(posixError(errno).localizedDescription());
        version->setResolved(true);
    }
}
