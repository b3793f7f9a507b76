/*
 * Tries the link forms in order; "~" is expanded first, so its result goes on to the absolute path
 * case.
 */
#include "core/Extensions/StringUrl.h"

#include <QDir>

std::optional<QUrl> createURL(const QString &text, const std::optional<QUrl> &noteFolder) {
    QString link = text;
    if (link.startsWith(u'~'))
        link = QDir::homePath() + link.mid(1);

    if (link.startsWith(u'/'))
        return QUrl::fromLocalFile(link);

    if (noteFolder && link.startsWith(QStringLiteral("./"))) {
        QString folder = noteFolder->toLocalFile();
        while (folder.size() > 1 && folder.endsWith(u'/'))
            folder.chop(1);
        // Dropping only the dot keeps the slash: "./a.png" in "/n" gives "/n/a.png".
        return QUrl::fromLocalFile(folder + link.mid(1));
    }

    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
