/*
 * Cuts the folder part off a file's local path by comparing text.
 */
#include "core/Git/RelativePath.h"

#include <QFileInfo>

std::optional<QString> relativePath(const QUrl &from, const QUrl &to) {
    const QString path = QFileInfo(from.toLocalFile()).absoluteFilePath();
    QString base = to.toLocalFile();
    // The added slash keeps "/notes2/a.md" out of "/notes", while "/notes/sub/a.md" gives
    // "sub/a.md".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    if (!path.startsWith(base))
        return std::nullopt;
    return path.mid(base.size());
}
