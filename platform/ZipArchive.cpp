/*
 * Packs folders or files into ZIP archives and unpacks them again through minizip. For writing,
 * the callers build a list of entries, which writeArchive sorts and feeds one by one to a Writer;
 * the archive counts as complete only after finish, and is deleted otherwise. For reading, plan
 * walks the whole table of contents and checks it before extract writes the first entry.
 * Extraction works with folder descriptors instead of full paths, so that a link inside the
 * destination is not followed. Failures travel as exceptions, and the small owner types close
 * handles on the way out.
 */
#include "platform/ZipArchive.h"

#include "platform/ZipArchiveError.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Upper bound for one read or write step, so large files never sit in memory whole.
constexpr qint64 chunkSize = 256 * 1024;
constexpr uLong utf8NamesFlag = 1 << 11;
constexpr uLong encryptedFlag = 1 << 0;
// "Made by" Unix, so the upper half of the external attributes is a file mode.
constexpr uLong madeByUnix = (3 << 8) | 20;
// Marks folders in the lower half of the attributes, for readers that ignore the Unix mode in the
// upper half.
constexpr uLong dosDirectory = 0x10;

[[noreturn]] void fail(const QString &message) {
    throw ZipArchiveError(message.toStdString());
}

// Reads errno, so it has to be called before another system call can overwrite it.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// ---- Writing ----

struct Entry {
    QString name;   // as stored: "assets/", "assets/photo.jpg"
    QString source; // empty for folders
};

// Owns the archive being written. A non-null m_zip means "not finished": the destructor then
// closes the handle and deletes the partial file. If the constructor throws, the destructor does
// not run, so nothing is deleted.
class Writer {
public:
    explicit Writer(const QString &archive) : m_archive(archive) {
        m_zip = zipOpen64(QFile::encodeName(archive).constData(), APPEND_STATUS_CREATE);
        if (!m_zip)
            fail(QStringLiteral("Cannot create archive %1").arg(archive));
    }
    ~Writer() {
        if (m_zip) {
            zipClose(m_zip, nullptr);
            QFile::remove(m_archive);
        }
    }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Writes one entry completely: open and check the source, build the header, copy the data in
    // chunks, close the entry. Throwing at any step leaves the cleanup to the destructor.
    void add(const Entry &entry) {
        const bool isFolder = entry.source.isEmpty();
        QFile file;
        struct stat status {};
        if (!isFolder) {
            // A file that became a link since it was listed is not followed out of the folder.
            const int fd = ::open(QFile::encodeName(entry.source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                fail(QStringLiteral("Cannot read %1: %2").arg(entry.source, systemError()));
            // On success the QFile owns the descriptor and closes it; on failure it is still ours
            // to close.
            if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                fail(QStringLiteral("Cannot read %1: %2").arg(entry.source, file.errorString()));
            }
            // Asks the open descriptor, not the path, so the type, mode and date belong to the
            // very file whose bytes are read.
            if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
                fail(QStringLiteral("Cannot zip %1: not a file").arg(entry.source));
        }

        zip_fileinfo zipInfo {};
        setDate(zipInfo.tmz_date, isFolder ? QDateTime::currentDateTime()
                                           : QDateTime::fromSecsSinceEpoch(qint64(status.st_mtime)));
        // The Unix mode goes into the upper 16 bits: a regular file with mode 0644 is 0x81A4 and
        // gives 0x81A40000, a folder with 0755 gives 0x41ED0010.
        const uLong mode = isFolder ? (S_IFDIR | 0755) : (S_IFREG | (status.st_mode & 07777));
        zipInfo.external_fa = (mode << 16) | (isFolder ? dosDirectory : 0);

        const QByteArray name = entry.name.toUtf8();
        // The 32-bit size field reserves 0xffffffff as a marker, so files from that size on need
        // the 64-bit form. This must be decided here, before the entry's header is written.
        const int zip64 = !isFolder && file.size() >= 0xffffffffLL ? 1 : 0;
        // Folders are stored without compression, having no data. The negative window size asks
        // for raw deflate, the form ZIP uses, without a zlib header.
        if (zipOpenNewFileInZip4_64(m_zip, name.constData(), &zipInfo, nullptr, 0, nullptr, 0, nullptr,
                                    isFolder ? 0 : Z_DEFLATED, isFolder ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                    DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeByUnix, utf8NamesFlag, zip64)
            != ZIP_OK)
            fail(QStringLiteral("Cannot add %1 to %2").arg(entry.name, m_archive));
        // An empty file is at its end at once and gets an entry without data.
        while (!isFolder && !file.atEnd()) {
            const QByteArray chunk = file.read(chunkSize);
            if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
                fail(QStringLiteral("Cannot read %1: %2").arg(entry.source, file.errorString()));
            if (zipWriteInFileInZip(m_zip, chunk.constData(), unsigned(chunk.size())) != ZIP_OK)
                fail(QStringLiteral("Cannot write %1").arg(m_archive));
        }
        if (zipCloseFileInZip(m_zip) != ZIP_OK)
            fail(QStringLiteral("Cannot write %1").arg(m_archive));
    }

    void finish() {
        const int result = zipClose(m_zip, nullptr);
        // Cleared before the result is examined, so the destructor cannot close the same handle
        // again when fail throws.
        m_zip = nullptr;
        if (result != ZIP_OK) {
            QFile::remove(m_archive);
            fail(QStringLiteral("Cannot write %1").arg(m_archive));
        }
    }

private:
    // ZIP dates run from 1980 to 2107, in local time.
    static void setDate(tm_zip &date, const QDateTime &when) {
        const QDateTime local = when.toLocalTime();
        // Only the year is clamped: 4 March 1975 is stored as 4 March 1980.
        const int year = std::clamp(local.date().year(), 1980, 2107);
        date.tm_year = uInt(year);
        // minizip counts months from 0, QDate from 1; plan adds the 1 back.
        date.tm_mon = uInt(local.date().month() - 1);
        date.tm_mday = uInt(local.date().day());
        date.tm_hour = uInt(local.time().hour());
        date.tm_min = uInt(local.time().minute());
        date.tm_sec = uInt(local.time().second());
    }

    QString m_archive;
    zipFile m_zip = nullptr;
};

void writeArchive(const QString &archive, std::vector<Entry> entries) {
    // Sorting makes the order independent of how the file system lists a folder, and puts
    // "assets/" before "assets/photo.jpg", since a prefix sorts first.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    Writer writer(archive);
    for (const Entry &entry : entries)
        writer.add(entry);
    writer.finish();
}

// ---- Reading ----

struct Fd {
    // Sole owner of a descriptor; -1 means none. Moving hands it over, and copying is forbidden
    // because two owners would close the same number twice.
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&other) noexcept : fd(other.fd) { other.fd = -1; }
    Fd &operator=(Fd &&other) noexcept {
        // The swap gives the old descriptor to the source of the move, which closes it when it is
        // destroyed.
        std::swap(fd, other.fd);
        return *this;
    }
};

// Keeps the archive open for its lifetime. The constructor throws when opening fails, so the
// destructor always has a valid handle.
struct Reader {
    unzFile zip = nullptr;
    explicit Reader(const QString &archive) {
        zip = unzOpen64(QFile::encodeName(archive).constData());
        if (!zip)
            fail(QStringLiteral("Cannot open archive %1: not a ZIP archive or not readable").arg(archive));
    }
    ~Reader() { unzClose(zip); }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;
};

struct Planned {
    QStringList components; // cleaned relative path
    bool isFolder = false;
    // Where the entry sits in the archive, so that extract can return to it after plan has walked
    // past.
    unz64_file_pos position {};
    QDateTime modified;
};

// The entry's path as components below the target folder, or a refusal.
QStringList safeComponents(const QByteArray &raw, const QString &name) {
    // The raw bytes are searched for a zero byte because native calls would see the name only up
    // to it.
    if (raw.isEmpty() || raw.contains('\0') || name.startsWith(QLatin1Char('/')))
        fail(QStringLiteral("Unsafe path in archive: \"%1\"").arg(name));
    QStringList components;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Refused outright rather than resolved, so "a/../b" fails although it would stay inside.
        // In contrast "./a//b" is accepted and becomes "a", "b".
        if (part == QStringLiteral(".."))
            fail(QStringLiteral("Unsafe path in archive: \"%1\"").arg(name));
        if (part != QStringLiteral("."))
            components.append(part);
    }
    return components;
}

// Reads and checks each table entry without unpacking data. One bad entry throws and so rejects
// the archive as a whole.
std::vector<Planned> plan(const Reader &reader) {
    std::vector<Planned> plan;
    for (int step = unzGoToFirstFile(reader.zip); step != UNZ_END_OF_LIST_OF_FILE;
         step = unzGoToNextFile(reader.zip)) {
        if (step != UNZ_OK)
            fail(QStringLiteral("Damaged archive: cannot read its table of contents"));
        unz_file_info64 info {};
        if (unzGetCurrentFileInfo64(reader.zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            fail(QStringLiteral("Damaged archive: cannot read its table of contents"));
        // The first call supplied the name's length, the second fills exactly that many bytes. No
        // terminating zero is expected, as the QByteArray knows its size.
        QByteArray raw(qsizetype(info.size_filename), Qt::Uninitialized);
        if (unzGetCurrentFileInfo64(reader.zip, &info, raw.data(), uLong(raw.size()), nullptr, 0, nullptr, 0)
            != UNZ_OK)
            fail(QStringLiteral("Damaged archive: cannot read its table of contents"));
        const QString name = QString::fromUtf8(raw);

        Planned entry;
        entry.components = safeComponents(raw, name);
        const uLong mode = info.external_fa >> 16;
        if ((mode & S_IFMT) == S_IFLNK)
            fail(QStringLiteral("Symbolic link in archive: \"%1\"").arg(name));
        if (info.flag & encryptedFlag)
            fail(QStringLiteral("Password-protected entry in archive: \"%1\"").arg(name));
        // Either sign is enough: an archive without Unix modes has only the trailing slash to tell
        // a folder.
        entry.isFolder = name.endsWith(QLatin1Char('/')) || (mode & S_IFMT) == S_IFDIR;
        // A name such as "." leaves no components. As a folder ("./") it stands for the
        // destination itself; a file would have no name to be written under.
        if (entry.components.isEmpty() && !entry.isFolder)
            fail(QStringLiteral("Unsafe path in archive: \"%1\"").arg(name));
        const tm_unz &d = info.tmu_date;
        // Nonsense in the date fields gives an invalid QDateTime, which extract skips instead of
        // failing.
        entry.modified = QDateTime(QDate(int(d.tm_year), int(d.tm_mon) + 1, int(d.tm_mday)),
                                   QTime(int(d.tm_hour), int(d.tm_min), int(d.tm_sec)));
        if (unzGetFilePos64(reader.zip, &entry.position) != UNZ_OK)
            fail(QStringLiteral("Damaged archive: cannot read its table of contents"));
        plan.push_back(std::move(entry));
    }
    return plan;
}

// Opens (and makes) one folder level below parent, never following a link.
Fd enterFolder(const Fd &parent, const QString &component, const QString &where) {
    const QByteArray native = QFile::encodeName(component);
    // An existing name is accepted here, whatever it is; the openat below then fails if it is a
    // link or not a folder. The parameter where serves only the messages.
    if (::mkdirat(parent.fd, native.constData(), 0755) != 0 && errno != EEXIST)
        fail(QStringLiteral("Cannot create folder %1: %2").arg(where, systemError()));
    Fd child(::openat(parent.fd, native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (child.fd < 0)
        fail(QStringLiteral("Refusing to write through %1: %2").arg(where, systemError()));
    return child;
}

// Repeats until everything is out, because write may take less than asked: if 100000 of 262144
// bytes are accepted, the next round offers the remaining 162144. Interrupted calls are retried,
// and a result of 0 counts as failure so the loop cannot spin.
void writeAll(int fd, const char *data, qsizetype size, const QString &where) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail(QStringLiteral("Cannot write %1: %2").arg(where, systemError()));
        data += written;
        size -= written;
    }
}

void extract(const Reader &reader, const Planned &entry, const Fd &root, const QString &destination) {
    // A duplicate, because folder is replaced and closed level by level while the caller's root
    // must stay open for the next entry.
    Fd folder(::dup(root.fd));
    QString where = destination;
    // The last component of a file is not a folder: "assets/photo.jpg" enters one level, and so
    // does "assets/".
    const qsizetype folderCount = entry.components.size() - (entry.isFolder ? 0 : 1);
    for (qsizetype i = 0; i < folderCount; ++i) {
        where += QLatin1Char('/') + entry.components.at(i);
        folder = enterFolder(folder, entry.components.at(i), where);
    }
    if (entry.isFolder)
        return;

    where += QLatin1Char('/') + entry.components.last();
    // An existing file is emptied and overwritten, so of two entries with the same path the later
    // one wins. The mode stored in the archive is not applied.
    Fd file(::openat(folder.fd, QFile::encodeName(entry.components.last()).constData(),
                     O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.fd < 0)
        fail(QStringLiteral("Cannot write %1: %2").arg(where, systemError()));

    unz64_file_pos position = entry.position;
    if (unzGoToFilePos64(reader.zip, &position) != UNZ_OK || unzOpenCurrentFile(reader.zip) != UNZ_OK)
        fail(QStringLiteral("Damaged archive: cannot read %1").arg(entry.components.join(QLatin1Char('/'))));
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    int read = 0;
    // A positive result is a byte count, 0 the end of the entry and a negative one an error, which
    // is examined after closing.
    while ((read = unzReadCurrentFile(reader.zip, buffer.data(), unsigned(buffer.size()))) > 0)
        writeAll(file.fd, buffer.constData(), read, where);
    // Closing checks the CRC once everything was read.
    if (unzCloseCurrentFile(reader.zip) != UNZ_OK || read < 0)
        fail(QStringLiteral("Damaged archive: cannot read %1").arg(entry.components.join(QLatin1Char('/'))));

    // Set after the last write, which would otherwise move the date to now. The access time is
    // left alone, and a failure to set the date does not fail the extraction.
    if (entry.modified.isValid()) {
        timespec times[2] {};
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = time_t(entry.modified.toSecsSinceEpoch());
        ::futimens(file.fd, times);
    }
}

}

namespace ZipArchive {

void zipFolder(const QString &folder, const QString &archive, bool keepParentFolder) {
    const QFileInfo root(folder);
    if (!root.isDir())
        fail(QStringLiteral("Cannot zip %1: not a folder").arg(folder));
    const QString prefix = keepParentFolder ? root.fileName() + QLatin1Char('/') : QString();
    const QString archivePath = QFileInfo(archive).absoluteFilePath();

    std::vector<Entry> entries;
    // The empty source marks the entry as a folder for the Writer.
    if (keepParentFolder)
        entries.push_back({prefix, QString()});
    const QDir base(root.absoluteFilePath());
    QDirIterator it(base.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Matters when an archive from an earlier run lies inside the folder: it must not be
        // packed into its own replacement.
        if (info.absoluteFilePath() == archivePath)
            continue;
        const QString name = prefix + base.relativeFilePath(path);
        // A link's target may lie anywhere (a key, another user's file): a link is left out.
        if (info.isSymLink())
            continue;
        // What is neither folder nor regular file, such as a socket or a pipe, gets no entry.
        if (info.isDir()) {
            entries.push_back({name + QLatin1Char('/'), QString()});
        } else if (info.isFile()) {
            entries.push_back({name, path});
        }
    }
    writeArchive(archive, std::move(entries));
}

void zipFiles(const QStringList &files, const QString &archive) {
    std::vector<Entry> entries;
    QSet<QString> names;
    for (const QString &path : files) {
        const QFileInfo info(path);
        if (!info.isFile())
            fail(QStringLiteral("Cannot zip %1: not a file").arg(path));
        // The archive is flat, so "a/x.txt" and "b/x.txt" would collide, as would one file given
        // twice. The canonical path stored below is needed because the Writer refuses to open
        // links.
        if (names.contains(info.fileName()))
            fail(QStringLiteral("Cannot zip %1: another file has the name \"%2\"").arg(path, info.fileName()));
        names.insert(info.fileName());
        // A file named by the caller is taken as what its link leads to.
        entries.push_back({info.fileName(), info.canonicalFilePath()});
    }
    writeArchive(archive, std::move(entries));
}

void unzip(const QString &archive, const QString &destination) {
    const Reader reader(archive);
    // Everything is checked before the first byte is written.
    const std::vector<Planned> entries = plan(reader);

    // Noted before the folder is made, since it decides what a failure may delete.
    const bool existed = QFileInfo::exists(destination);
    if (!existed && !QDir().mkpath(destination))
        fail(QStringLiteral("Cannot create folder %1").arg(destination));
    try {
        const Fd root(::open(QFile::encodeName(destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (root.fd < 0)
            fail(QStringLiteral("Cannot open folder %1: %2").arg(destination, systemError()));
        for (const Planned &entry : entries)
            extract(reader, entry, root, destination);
    } catch (...) {
        // Only a folder created by this call is removed; one that existed keeps its old content
        // and whatever was already unpacked.
        if (!existed)
            QDir(destination).removeRecursively();
        throw;
    }
}

QStringList list(const QString &archive) {
    const Reader reader(archive);
    QStringList names;
    // Names are rebuilt from the cleaned components, so "./a//b" is listed as "a/b".
    for (const Planned &entry : plan(reader))
        names.append(entry.components.join(QLatin1Char('/')) + (entry.isFolder ? QStringLiteral("/") : QString()));
    return names;
}

}
