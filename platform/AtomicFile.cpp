/*
 * Replaces a file by way of a temporary one in the same folder, since a rename works only within
 * one file system. The contents, permission bits and extended attributes are complete, and flushed
 * if asked, before the rename makes them visible under the target's name. A failure up to that
 * point throws the errno as a PosixError, and unwinding removes the temporary file. The checks for
 * writing are separate: write() does not make them, so a caller that cares asks first.
 */
#include "platform/AtomicFile.h"

#include "platform/AtomicFileFaults.h"
#include "platform/PosixError.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Reads errno, so it must directly follow the failed call. Refusals decided here, such as EISDIR
// for a folder, set errno themselves first.
[[noreturn]] void fail() {
    throw posixError(errno);
}

// The file a symbolic link points at, so that replacing it keeps the link; else the path.
QByteArray resolvedTarget(const QByteArray &path) {
    // A path that lstat() cannot read is returned as it is, which lets a new file be made. A link
    // whose target is missing throws instead, as realpath() fails.
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr), &std::free);
    if (!real)
        fail();
    return QByteArray(real.get());
}

QByteArray folderOf(const QByteArray &path) {
    // "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened
    // or prefixed as a folder.
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray nameOf(const QByteArray &path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// The temporary file: removed again unless it was renamed into place.
class TemporaryFile {
public:
    // If this throws, the destructor does not run, and there is nothing to remove, because no file
    // was created.
    TemporaryFile(const QByteArray &target, mode_t mode) {
        const QByteArray folder = folderOf(target);
        // Short enough to stay within NAME_MAX whatever the note's name.
        const QByteArray base = nameOf(target).left(200);
        for (int attempt = 0; attempt < 100; ++attempt) {
            // The longest name is 1 + 200 + 1 + 13 + 4 = 219 bytes, as 64 bits take at most 13
            // digits in base 36. The leading dot and the ending are what isTemporaryName() looks
            // for.
            m_path = folder + "/." + base + '.' +
                     QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
            // O_EXCL makes a name already in use fail with EEXIST rather than open someone else's
            // file; only that error is worth another random name.
            m_fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (m_fd >= 0)
                return;
            if (errno != EEXIST)
                fail();
        }
        fail();
    }
    ~TemporaryFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_placed)
            ::unlink(m_path.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return m_fd; }
    void close() {
        const int fd = m_fd;
        // Cleared before closing, so that the destructor does not close the same number again when
        // close() reports an error.
        m_fd = -1;
        if (::close(fd) != 0)
            fail();
    }
    void renameTo(const QByteArray &target) {
        if (::rename(m_path.constData(), target.constData()) != 0)
            fail();
        // From here on the temporary name is gone, and the destructor must not unlink it.
        m_placed = true;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_placed = false;
};

void writeAll(int fd, const QByteArray &data, const QByteArray &target) {
    // An armed fault takes the same path as a real write error, before the first byte is written.
    // The target serves only this lookup.
    if (const int injected = AtomicFileFaults::errorFor(target)) {
        errno = injected;
        fail();
    }
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail();
        }
        // A write may take fewer bytes than offered: of 10 bytes with 4 taken, the next round
        // offers the remaining 6. An interrupted call is repeated from the same place.
        next += written;
        left -= written;
    }
}

QList<QByteArray> attributeNames(const QByteArray &path) {
    const ssize_t size = ::listxattr(path.constData(), nullptr, 0);
    if (size < 0) {
        // A file system without extended attributes has none to keep.
        if (errno == ENOTSUP)
            return {};
        fail();
    }
    QByteArray names(size, '\0');
    // A size of 0 would only ask for the length again, so the second call is left out. A list that
    // shrank in between is cut to what was read; one that grew fails with ERANGE.
    const ssize_t read = size == 0 ? 0 : ::listxattr(path.constData(), names.data(), names.size());
    if (read < 0)
        fail();
    names.truncate(read);
    QList<QByteArray> result;
    // Names come one after another, each ended by a zero byte: "user.a\0user.b\0" splits into two
    // names and an empty rest, which is dropped.
    for (const QByteArray &name : names.split('\0')) {
        if (!name.isEmpty())
            result.append(name);
    }
    return result;
}

// User attributes (creation date, cursor, hidden marks) must survive; the system's own
// namespaces are the system's business and are copied only where it allows.
void copyAttributes(const QByteArray &from, int toFd) {
    for (const QByteArray &name : attributeNames(from)) {
        // Failing on a "user." attribute abandons the whole write while the old file is still in
        // place; any other attribute is passed over.
        const bool mustKeep = name.startsWith("user.");
        const ssize_t size = ::getxattr(from.constData(), name.constData(), nullptr, 0);
        if (size < 0) {
            if (mustKeep)
                fail();
            continue;
        }
        QByteArray value(size, '\0');
        const ssize_t read = size == 0 ? 0 : ::getxattr(from.constData(), name.constData(), value.data(), value.size());
        if (read < 0) {
            if (mustKeep)
                fail();
            continue;
        }
        value.truncate(read);
        if (::fsetxattr(toFd, name.constData(), value.constData(), value.size(), 0) != 0 && mustKeep)
            fail();
    }
}

void syncFolder(const QByteArray &folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Not an error: the new contents are already in place under the target's name.
    if (fd < 0)
        return;
    // The rename is durable only once the folder is; a failure here cannot undo it.
    ::fsync(fd);
    ::close(fd);
}

} // namespace

namespace {

// Root passes access(), so the bits are read as well.
void checkWritable(const QByteArray &target, const struct stat &status) {
    if (::access(target.constData(), W_OK) != 0)
        fail();
    // 0444 & 0222 is 0 and is refused; 0644 & 0222 leaves 0200 and passes.
    if ((status.st_mode & 0222) == 0) {
        errno = EACCES;
        fail();
    }
}

void writeFile(const QString &path, const QByteArray &data, std::optional<mode_t> mode,
               AtomicFile::Durability durability) {
    const QByteArray target = resolvedTarget(QFile::encodeName(path));
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        fail();
    }

    // Without a given mode the file starts at 0666 less the umask, for example 0644 under 022, and
    // a new file keeps that.
    TemporaryFile temporary(target, mode.value_or(0666));
    // The umask may only take bits away; a given mode is exact.
    if (mode && ::fchmod(temporary.fd(), *mode) != 0)
        fail();
    writeAll(temporary.fd(), data, target);
    if (replacing) {
        // The mask drops the file type and keeps the set-ID and sticky bits: 0100644 becomes 0644.
        // A mode given by the caller wins over the old bits.
        if (!mode && ::fchmod(temporary.fd(), old.st_mode & 07777) != 0)
            fail();
        copyAttributes(target, temporary.fd());
    }
    const bool synced = durability == AtomicFile::Durability::synced;
    // Comes after the mode and attributes, so that they are flushed along with the contents, and
    // before the rename, so that the name never leads to unflushed data after a synced write.
    if (synced && ::fsync(temporary.fd()) != 0)
        fail();
    // Closing can still report a write error; before the rename, that leaves the old file
    // untouched.
    temporary.close();
    temporary.renameTo(target);
    if (synced)
        syncFolder(folderOf(target));
}

} // namespace

namespace AtomicFile {

void write(const QString &path, const QByteArray &data, Durability durability) {
    writeFile(path, data, std::nullopt, durability);
}

void write(const QString &path, const QByteArray &data, unsigned int mode) {
    writeFile(path, data, static_cast<mode_t>(mode & 07777), Durability::synced);
}

void checkReplaceable(const QString &path) {
    const QByteArray target = resolvedTarget(QFile::encodeName(path));
    struct stat status {};
    if (::stat(target.constData(), &status) != 0) {
        // A missing file passes without a look at its folder, so the write itself can still fail.
        if (errno == ENOENT)
            return;
        fail();
    }
    checkWritable(target, status);
}

bool isReplaceable(const QString &path) {
    try {
        checkReplaceable(path);
        return true;
    } catch (const PosixError &) {
        return false;
    }
}

bool isTemporaryName(const QString &fileName) {
    return fileName.startsWith(u'.') && fileName.endsWith(QLatin1String(".tmp"));
}

} // namespace AtomicFile
