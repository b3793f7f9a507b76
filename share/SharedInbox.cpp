/*
 * Puts clips into an inbox folder on disk and announces them over the session bus. Both enqueue
 * variants prepare names first, then have directory create and check the folders, write the data,
 * and announce last, so a listener woken by the signal finds a complete clip. Names carry a fresh
 * UUID, which keeps clips with equal titles apart and which noteTitle removes again. Storage
 * failures surface as FileWriteError, while a missing bus is no error.
 */
#include "share/SharedInbox.h"

#include "platform/AtomicFile.h"
#include "platform/StandardFolders.h"
#include "share/FileWriteError.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

const QString kInboxName = QStringLiteral("Shared Inbox");
// The group folder both sides share; private to the user.
const QString kGroupFolderName = QStringLiteral("Shared");

// Gives 36 characters without braces, the length noteTitle counts on.
QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isUuidText(const QString &text) {
    static const QRegularExpression uuid(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return uuid.match(text).hasMatch();
}

[[noreturn]] void throwNoPermission() {
    throw FileWriteError(FileWriteError::Code::fileWriteNoPermission,
                         "You don't have permission to write to the shared inbox.");
}

// Turns standard exceptions from the atomic write into FileWriteError, so callers have one type to
// handle.
void writeFile(const QString &path, const QByteArray &data) {
    try {
        AtomicFile::write(path, data);
    } catch (const std::exception &error) {
        throw FileWriteError(FileWriteError::Code::fileWriteUnknown, error.what());
    }
}

// An existing folder is fine; the message names only the last path component.
void makeFolder(const QString &path) {
    if (!QDir().mkpath(path))
        throw FileWriteError(FileWriteError::Code::fileWriteUnknown,
                             "The folder \"" + QFileInfo(path).fileName().toStdString() + "\" couldn't be created.");
}

// A staging folder goes away however the clip ends; after the rename nothing is left there.
class StagingFolder {
public:
    // Only remembers the path; creating the folder is left to the caller.
    explicit StagingFolder(QString path) : m_path(std::move(path)) {}
    ~StagingFolder() { QDir(m_path).removeRecursively(); }
    StagingFolder(const StagingFolder &) = delete;
    StagingFolder &operator=(const StagingFolder &) = delete;
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace

// The interface and the member joined by a dot; the parts are sent separately by announce, so
// these strings have to change together.
const QString SharedInbox::didEnqueue = QStringLiteral("co.dorvek.Quirnel.share.didEnqueue");
const QString SharedInbox::dbusInterface = QStringLiteral("co.dorvek.Quirnel.share");
const QString SharedInbox::dbusMember = QStringLiteral("didEnqueue");
const QString SharedInbox::dbusPath = QStringLiteral("/co/dorvek/Quirnel/share");

const QSet<QString> &SharedInbox::fileExtensions() {
    static const QSet<QString> extensions{QStringLiteral("md"), QStringLiteral("txt"), QStringLiteral("qrclip")};
    return extensions;
}

QUrl SharedInbox::directory() {
    const QString support = StandardFolders::applicationSupport();
    if (support.isEmpty() || !StandardFolders::ensure(support))
        throwNoPermission();
    const QString group = support + u'/' + kGroupFolderName;
    // The second existence check covers another process creating the folder between the first
    // check and mkdir.
    if (!QFileInfo::exists(group) && ::mkdir(QFile::encodeName(group).constData(), 0700) != 0 && !QFileInfo::exists(group))
        throwNoPermission();
    // Only a real folder of ours, readable by nobody else, serves as the group folder.
    struct stat info {};
    // lstat looks at the entry itself, so a link to a folder is refused even when its target would
    // qualify.
    if (::lstat(QFile::encodeName(group).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throwNoPermission();
    // A folder with wider rights, say 0755, is narrowed to 0700 rather than refused.
    if ((info.st_mode & 0777) != 0700 && ::chmod(QFile::encodeName(group).constData(), 0700) != 0)
        throwNoPermission();
    const QString inbox = group + u'/' + kInboxName;
    makeFolder(inbox);
    // The trailing slash is relied on by both enqueue variants, which append names directly.
    return QUrl::fromLocalFile(inbox + u'/');
}

// Makes a title usable as a file name: separators and invisible characters become spaces, the ends
// lose spaces and dots, and the rest is cut to a byte limit. The result is never empty.
QString SharedInbox::safeName(const QString &name) {
    QString replaced = name;
    for (QChar &c : replaced) {
        const auto category = c.category();
        if (c == u'/' || c == u':' || c == u'\\' || category == QChar::Other_Control || category == QChar::Other_Format)
            c = u' ';
    }
    qsizetype start = 0;
    qsizetype end = replaced.size();
    // Dots go as well as spaces, so " ..Plan. " becomes "Plan" and no title yields a hidden file.
    auto trimmable = [](QChar c) { return c.isSpace() || c == u'.'; };
    while (start < end && trimmable(replaced.at(start)))
        ++start;
    while (end > start && trimmable(replaced.at(end - 1)))
        --end;
    const QString trimmed = replaced.mid(start, end - start);

    // Whole characters only, up to 210 bytes of UTF-8.
    QString result;
    qsizetype bytes = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    qsizetype from = 0;
    while (from < trimmed.size()) {
        qsizetype to = finder.toNextBoundary();
        if (to < 0)
            to = trimmed.size();
        const QString character = trimmed.mid(from, to - from);
        // Counted before the character is appended: 105 letters of two bytes reach exactly 210 and
        // stay, the 106th ends the loop.
        bytes += character.toUtf8().size();
        if (bytes > 210)
            break;
        result += character;
        from = to;
    }
    // Reached, for example, by a title made only of dots and slashes.
    if (result.isEmpty())
        return QCoreApplication::translate("SharedInbox", "Shared Page");
    return result;
}

// The path goes first, then the dots: "../.profile" gives "profile", while "a/.." and "dir/" give
// an empty name, which enqueue rejects.
QString SharedInbox::plainBaseName(const QString &name) {
    QString base = name.section(u'/', -1);
    qsizetype dots = 0;
    while (dots < base.size() && base.at(dots) == u'.')
        ++dots;
    return base.mid(dots);
}

void SharedInbox::announce() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the clip simply stays in the inbox unannounced.
    if (!bus.isConnected())
        return;
    bus.send(QDBusMessage::createSignal(dbusPath, dbusInterface, dbusMember));
    // Messages leave in order: once the bus answers, the signal has gone out too, so a short-lived
    // writer may exit right after.
    bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
}

void SharedInbox::enqueue(const QString &title, const QString &text, bool asMarkdown) {
    const QString safeTitle = safeName(title);
    const QString inbox = directory().toLocalFile();
    const QString name = safeTitle + QStringLiteral(" - ") + newUuid() +
                         (asMarkdown ? QStringLiteral(".md") : QStringLiteral(".txt"));
    writeFile(inbox + name, text.toUtf8());
    announce();
}

void SharedInbox::enqueue(const QList<Attachment> &attachments) {
    if (attachments.isEmpty())
        return;
    // Every name is checked before anything is written.
    QStringList names;
    for (const Attachment &attachment : attachments) {
        const QString name = plainBaseName(attachment.name);
        if (name.isEmpty())
            throw FileWriteError(FileWriteError::Code::fileWriteInvalidFileName,
                                 "The file name \"" + attachment.name.toStdString() + "\" is invalid.");
        names.append(name);
    }
    const QString inbox = directory().toLocalFile();
    const QString uuid = newUuid();
    // The staging folder lies in the inbox itself, so the final rename stays within one folder.
    // The guard exists before the folder does, so a failure while filling it is cleaned up too.
    StagingFolder staging(inbox + u'.' + uuid);
    makeFolder(staging.path());
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        // A numbered subfolder for each attachment keeps order and lets two of them share a file
        // name.
        const QString sub = staging.path() + u'/' + QString::number(i);
        makeFolder(sub);
        writeFile(sub + u'/' + names.at(i), attachments.at(i).data);
    }
    const QString first = names.first();
    const qsizetype dot = first.lastIndexOf(u'.');
    // Only the last extension goes: "photo.tar.gz" gives "photo.tar", and "README" stays whole.
    const QString stem = dot > 0 ? first.left(dot) : first;
    const QString finalPath = inbox + safeName(stem) + QStringLiteral(" - ") + uuid + QStringLiteral(".qrclip");
    if (std::rename(QFile::encodeName(staging.path()).constData(), QFile::encodeName(finalPath).constData()) != 0)
        throw FileWriteError(FileWriteError::Code::fileWriteUnknown, "The shared clip couldn't be moved into the inbox.");
    announce();
}

QString SharedInbox::noteTitle(const QUrl &from) {
    // A clip folder's URL may end in a slash, which would make the file name empty.
    QString last = from.adjusted(QUrl::StripTrailingSlash).fileName();
    const qsizetype dot = last.lastIndexOf(u'.');
    const QString base = dot > 0 ? last.left(dot) : last;
    // The suffix takes 39 characters, 3 for " - " and 36 for the UUID, so 40 is the least that
    // leaves a title. "Trip" plus suffix has 43 and comes back as "Trip"; a name without a proper
    // suffix is returned unchanged.
    if (base.size() < 40)
        return base;
    if (!isUuidText(base.right(36)))
        return base;
    if (!base.chopped(36).endsWith(QStringLiteral(" - ")))
        return base;
    return base.chopped(39);
}
