/*
 * Wraps the xattr system calls for names held as QString, with the "user." prefix put on for each
 * call and taken off in list(). Values of unknown length take two calls, one for the size and one
 * for the bytes. find() tries a single call first and turns failures into nullopt, where the
 * others throw.
 */
#include "platform/ExtendedAttributes.h"

#include "platform/PosixError.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <sys/xattr.h>

namespace {

const QByteArray userNamespace = QByteArrayLiteral("user.");

QByteArray attributeName(const QString &name) {
    return userNamespace + name.toUtf8();
}

[[noreturn]] void fail() {
    throw posixError(errno);
}

} // namespace

namespace ExtendedAttributes {

QByteArray get(const QString &path, const QString &name) {
    const QByteArray file = QFile::encodeName(path);
    const QByteArray key = attributeName(name);
    // The attribute may change between the two calls; a grown value gives ERANGE, which
    // is reported like any other failure rather than returning a cut value.
    const ssize_t size = ::getxattr(file.constData(), key.constData(), nullptr, 0);
    if (size < 0)
        fail();
    QByteArray value(size, '\0');
    // An empty value is valid and differs from a missing attribute, which has already thrown. A
    // second call with size 0 would only ask for the length.
    if (size == 0)
        return value;
    const ssize_t read = ::getxattr(file.constData(), key.constData(), value.data(), value.size());
    if (read < 0)
        fail();
    // The value may have shrunk between the calls; without the cut it would end in zero bytes.
    value.truncate(read);
    return value;
}

std::optional<QByteArray> find(const QString &path, const QString &name) {
    const QByteArray file = QFile::encodeName(path);
    const QByteArray key = attributeName(name);
    // One call for the small values the program keeps; a larger one is read as get() does.
    char small[128];
    // A value of 40 bytes is done here; one of 200 gives ERANGE and goes to get(), which asks for
    // its size.
    const ssize_t read = ::getxattr(file.constData(), key.constData(), small, sizeof small);
    if (read >= 0)
        return QByteArray(small, read);
    if (errno != ERANGE)
        return std::nullopt;
    try {
        return get(path, name);
    } catch (const PosixError &) {
        // The attribute may have gone or grown since the first call, and that too counts as
        // absent.
        return std::nullopt;
    }
}

void set(const QString &path, const QString &name, const QByteArray &value) {
    if (::setxattr(QFile::encodeName(path).constData(), attributeName(name).constData(), value.constData(),
                   value.size(), 0) != 0)
        fail();
}

void remove(const QString &path, const QString &name) {
    if (::removexattr(QFile::encodeName(path).constData(), attributeName(name).constData()) != 0)
        fail();
}

QStringList list(const QString &path) {
    const QByteArray file = QFile::encodeName(path);
    const ssize_t size = ::listxattr(file.constData(), nullptr, 0);
    if (size < 0)
        fail();
    QByteArray buffer(size, '\0');
    ssize_t read = 0;
    if (size > 0) {
        read = ::listxattr(file.constData(), buffer.data(), buffer.size());
        if (read < 0)
            fail();
    }
    buffer.truncate(read);

    QStringList names;
    for (const QByteArray &entry : buffer.split('\0')) {
        // Skips the empty piece after the last zero byte as well as names of other namespaces.
        if (entry.isEmpty() || !entry.startsWith(userNamespace))
            continue;
        auto decoder = QStringDecoder(QStringDecoder::Utf8);
        const QString decoded = decoder(entry.mid(userNamespace.size()));
        // A name that is not valid UTF-8 cannot be turned into a QString and back to the same
        // bytes, so get() could not find it. "user.cursor" is listed as "cursor".
        if (decoder.hasError() || decoded.isEmpty())
            continue;
        names.append(decoded);
    }
    return names;
}

} // namespace ExtendedAttributes
