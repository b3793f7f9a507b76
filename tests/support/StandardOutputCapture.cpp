/*
 * Points descriptor 1 at an unlinked temporary file, which text() reads back at any time and the
 * destructor copies to the restored output.
 */
#include "tests/support/StandardOutputCapture.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

StandardOutputCapture::StandardOutputCapture() {
    // Text buffered earlier must reach the real output, not the file.
    std::fflush(stdout);
    char path[] = "/tmp/quirnel-stdout-XXXXXX";
    m_file = ::mkstemp(path);
    if (m_file < 0)
        return;
    ::unlink(path);
    m_saved = ::dup(STDOUT_FILENO);
    ::dup2(m_file, STDOUT_FILENO);
}

StandardOutputCapture::~StandardOutputCapture() {
    // Read before the restore, while text() still flushes into the file.
    const QByteArray captured = text().toUtf8();
    if (m_saved >= 0) {
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }
    // Shown after all: test failures are written there too.
    std::fwrite(captured.constData(), 1, static_cast<size_t>(captured.size()), stdout);
    std::fflush(stdout);
    if (m_file >= 0)
        ::close(m_file);
}

QString StandardOutputCapture::text() const {
    std::fflush(stdout);
    if (m_file < 0)
        return {};
    QByteArray bytes;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        // pread() leaves the file offset alone, which standard output shares for its writes.
        const ssize_t got = ::pread(m_file, buffer, sizeof buffer, offset);
        if (got <= 0)
            break;
        bytes.append(buffer, got);
        offset += got;
    }
    return QString::fromUtf8(bytes);
}
