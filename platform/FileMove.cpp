/*
 * Moves, copies and deletes files and folders through Linux system calls, with failures thrown as
 * PosixError. moveItem tries a no-replace rename first and falls back to copyOrNothing when the
 * kernel reports EXDEV; copyItem goes there directly. copyOrNothing wraps copyTree, which recurses
 * through folders, recreates links and passes regular files to copyFile. Attributes and times go
 * onto an item after its contents, because writing contents would change the times again.
 */
#include "platform/FileMove.h"

#include "platform/PosixError.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Reads errno, so call it before anything else that could change it.
[[noreturn]] void fail() {
    throw posixError(errno);
}

[[noreturn]] void fail(int code) {
    throw posixError(code);
}

// One item under two names: a change of letter case on a case-insensitive file system.
bool sameItem(const QByteArray &a, const QByteArray &b) {
    struct stat first {};
    struct stat second {};
    // Inode numbers are unique only within one device, so both numbers are compared.
    return ::lstat(a.constData(), &first) == 0 && ::lstat(b.constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// lstat looks at a link itself, so a dangling symbolic link counts as existing.
bool exists(const QByteArray &path) {
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    void close() {
        const int fd = m_fd;
        // Cleared before closing, so that the destructor does not close the same number again when
        // fail() throws.
        m_fd = -1;
        if (::close(fd) != 0)
            fail();
    }

private:
    int m_fd;
};

// Attributes that cannot be listed or read are skipped; only a "user." attribute that cannot be
// written makes the copy fail.
void copyAttributes(const QByteArray &from, const QByteArray &to) {
    const ssize_t size = ::llistxattr(from.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, '\0');
    const ssize_t read = ::llistxattr(from.constData(), names.data(), names.size());
    if (read < 0)
        return;
    names.truncate(read);
    // Each name ends in a zero byte: "user.a\0user.b\0" splits into "user.a", "user.b" and an
    // empty rest, which is skipped.
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t valueSize = ::lgetxattr(from.constData(), name.constData(), nullptr, 0);
        if (valueSize < 0)
            continue;
        QByteArray value(valueSize, '\0');
        // With size 0, lgetxattr would only report the length again, so an empty value is taken as
        // it is.
        const ssize_t valueRead =
            valueSize == 0 ? 0 : ::lgetxattr(from.constData(), name.constData(), value.data(), value.size());
        if (valueRead < 0)
            continue;
        value.truncate(valueRead);
        if (::lsetxattr(to.constData(), name.constData(), value.constData(), value.size(), 0) != 0 &&
            name.startsWith("user."))
            fail();
    }
}

void copyTimes(const struct stat &status, const QByteArray &to) {
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    if (::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        fail();
}

void copyFile(const QByteArray &from, const QByteArray &to, const struct stat &status) {
    FileDescriptor source(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        fail();
    // O_EXCL makes this fail with EEXIST instead of writing into a file that appeared in the
    // meantime.
    FileDescriptor target(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777));
    if (target.get() < 0)
        fail();
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t read = ::read(source.get(), buffer, sizeof buffer);
        if (read < 0) {
            if (errno == EINTR)
                continue;
            fail();
        }
        if (read == 0)
            break;
        // write may take fewer bytes than offered: after 40000 of 65536, the next round offers the
        // remaining 25536 from buffer + 40000.
        for (ssize_t done = 0; done < read;) {
            const ssize_t written = ::write(target.get(), buffer + done, static_cast<size_t>(read - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                fail();
            }
            done += written;
        }
    }
    // The umask may have narrowed the mode given to open: 0666 under umask 022 becomes 0644, and
    // fchmod restores 0666. fsync comes before success is reported, as moveItem then removes the
    // original.
    if (::fchmod(target.get(), status.st_mode & 07777) != 0 || ::fsync(target.get()) != 0)
        fail();
    // Closed explicitly because the destructor would drop an error from close.
    target.close();
}

void copyTree(const QByteArray &from, const QByteArray &to) {
    struct stat status {};
    if (::lstat(from.constData(), &status) != 0)
        fail();
    if (S_ISLNK(status.st_mode)) {
        QByteArray link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(from.constData(), link.data(), link.size());
        if (length < 0)
            fail();
        // readlink writes no terminator; its return value is the length of the link text.
        link.truncate(length);
        if (::symlink(link.constData(), to.constData()) != 0)
            fail();
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        // The owner gets full access while the folder is being filled: a 0555 source is made as
        // 0755 at first, and chmod below takes it back to 0555.
        if (::mkdir(to.constData(), (status.st_mode & 07777) | S_IRWXU) != 0)
            fail();
        const auto closeFolder = [](DIR *open) { ::closedir(open); };
        std::unique_ptr<DIR, decltype(closeFolder)> folder(::opendir(from.constData()), closeFolder);
        if (!folder)
            fail();
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared again after each recursive copy, which may leave a value behind.
        errno = 0;
        while (const dirent *entry = ::readdir(folder.get())) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            copyTree(from + '/' + name, to + '/' + name);
            errno = 0;
        }
        if (errno != 0)
            fail();
        copyAttributes(from, to);
        if (::chmod(to.constData(), status.st_mode & 07777) != 0)
            fail();
        // Last, since creating entries in the folder updates its modification time.
        copyTimes(status, to);
        return;
    }
    // Sockets, pipes and devices are refused; one of them inside a folder fails the whole copy.
    if (!S_ISREG(status.st_mode))
        fail(ENOTSUP);
    copyFile(from, to, status);
    copyAttributes(from, to);
    copyTimes(status, to);
}

void removeTree(const QByteArray &path) {
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(path.toStdString()), error);
    if (error)
        fail(error.value());
}

// Copies, and removes a partial copy again when the copy fails.
void copyOrNothing(const QByteArray &from, const QByteArray &to) {
    // Must stay outside the try block: thrown inside it, EEXIST would make the handler delete the
    // item already at the target.
    if (exists(to))
        fail(EEXIST);
    try {
        copyTree(from, to);
    } catch (const PosixError &) {
        std::error_code ignored;
        // A failed cleanup goes into its own error code, so that the caller gets the error that
        // stopped the copy.
        std::filesystem::remove_all(std::filesystem::path(to.toStdString()), ignored);
        throw;
    }
}

} // namespace

namespace FileMove {

void moveItem(const QString &from, const QString &to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return;
    // Saved at once, because the checks below make calls that overwrite errno.
    int error = errno;
    if (error == EEXIST && sameItem(source, target)) {
        if (::rename(source.constData(), target.constData()) == 0)
            return;
        fail();
    }
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: test first, then rename.
        if (exists(target))
            fail(EEXIST);
        if (::rename(source.constData(), target.constData()) == 0)
            return;
        // The plain rename may report EXDEV too, which then leads to the copy below.
        error = errno;
    }
    if (error != EXDEV)
        fail(error);
    copyOrNothing(source, target);
    // The copy is complete; an original that cannot be removed leaves two copies, not none.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(source.toStdString()), ignored);
}

void copyItem(const QString &from, const QString &to) {
    copyOrNothing(QFile::encodeName(from), QFile::encodeName(to));
}

void removeItem(const QString &path) {
    const QByteArray item = QFile::encodeName(path);
    // remove_all does not treat a missing path as an error, so ENOENT is raised here.
    if (!exists(item))
        fail(ENOENT);
    removeTree(item);
}

void setModificationTime(const QString &path, const QDateTime &date) {
    const qint64 msecs = date.toMSecsSinceEpoch();
    qint64 seconds = msecs / 1000;
    qint64 rest = msecs % 1000;
    // Division rounds toward zero, but the nanoseconds must not be negative: -1 ms gives 0 s and
    // -1 ms, corrected to -1 s and 999 ms.
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    // UTIME_OMIT leaves the access time as it is.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), static_cast<long>(rest * 1'000'000)}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        fail();
}

} // namespace FileMove
