#include "core/Git/SshKeyKind.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

namespace {

// One length-prefixed string of the SSH wire form; false when the bytes end first.
bool readString(const QByteArray &bytes, qsizetype &offset, QByteArray &out) {
    if (bytes.size() - offset < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + offset);
    offset += 4;
    if (length > static_cast<quint64>(bytes.size() - offset))
        return false;
    out = bytes.mid(offset, static_cast<qsizetype>(length));
    offset += static_cast<qsizetype>(length);
    return true;
}

// The OpenSSH format keeps the public key in clear ahead of the (maybe encrypted) private part.
QString openSshKind(const QByteArray &body) {
    const QByteArray blob = QByteArray::fromBase64(body);
    const QByteArray magic("openssh-key-v1", 15);
    if (!blob.startsWith(magic))
        return {};
    qsizetype offset = magic.size();
    QByteArray skipped;
    for (int i = 0; i < 3; ++i) // cipher, KDF, KDF options
        if (!readString(blob, offset, skipped))
            return {};
    if (blob.size() - offset < 4)
        return {};
    offset += 4; // number of keys
    QByteArray publicKey;
    if (!readString(blob, offset, publicKey))
        return {};
    qsizetype inner = 0;
    QByteArray kind;
    if (!readString(publicKey, inner, kind))
        return {};
    return QString::fromLatin1(kind);
}

}

QString sshKeyKind(const QString &privateKeyPath) {
    QFile file(privateKeyPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.read(64 * 1024);
    if (text.contains("-----BEGIN RSA PRIVATE KEY-----"))
        return QStringLiteral("ssh-rsa");
    if (text.contains("-----BEGIN EC PRIVATE KEY-----"))
        return QStringLiteral("ecdsa");
    const QByteArray begin("-----BEGIN OPENSSH PRIVATE KEY-----");
    const QByteArray end("-----END OPENSSH PRIVATE KEY-----");
    const qsizetype from = text.indexOf(begin);
    const qsizetype to = text.indexOf(end);
    if (from < 0 || to < from)
        return {};
    return openSshKind(text.mid(from + begin.size(), to - from - begin.size()));
}
