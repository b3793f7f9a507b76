#include "platform/ProcessHandover.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

namespace ProcessHandover {

bool offer(const char *name, const QByteArray &bytes) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    // The writing end closes before the program starts: the bytes must fit, so nobody waits.
    const int capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
    const bool written = capacity >= bytes.size() && writeAll(ends[1], bytes);
    ::close(ends[1]);
    if (!written || ::fcntl(ends[0], F_SETFD, 0) != 0) {
        ::close(ends[0]);
        return false;
    }
    qputenv(name, QByteArray::number(ends[0]));
    return true;
}

QByteArray take(const char *name) {
    const QByteArray named = qgetenv(name);
    qunsetenv(name);
    bool isNumber = false;
    const int fd = named.toInt(&isNumber);
    struct stat status {};
    // Only a pipe is read: a number naming anything else is left alone.
    if (!isNumber || fd <= STDERR_FILENO || ::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode))
        return {};
    // A writer still open somewhere must not hold this process.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        bytes.append(buffer, count);
    }
    ::explicit_bzero(buffer, sizeof buffer);
    ::close(fd);
    return bytes;
}

}
