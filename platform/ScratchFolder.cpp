/*
 * Ties a uniquely named folder to an object's lifetime. If creation throws, the destructor does
 * not run, so removal never starts from an unset path.
 */
#include "platform/ScratchFolder.h"

#include "platform/PosixError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>

ScratchFolder::ScratchFolder(const QString &inside) {
    QByteArray name = QFile::encodeName(inside + QStringLiteral("/.tmp-XXXXXX"));
    // mkdtemp replaces the X characters in this buffer, so the path is read back from it
    // afterwards.
    if (!::mkdtemp(name.data()))
        throw posixError(errno);
    m_path = QFile::decodeName(name);
}

ScratchFolder::~ScratchFolder() {
    QDir(m_path).removeRecursively();
}
