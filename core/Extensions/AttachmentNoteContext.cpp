#include "core/Extensions/AttachmentNoteContext.h"

#include <QDir>

namespace {

QUrl appending(const QUrl &base, const QString &target) {
    QString path = base.toLocalFile();
    while (path.endsWith(u'/') && path.size() > 1)
        path.chop(1);
    // A leading "/" joins like any other component: an absolute target stays inside the base.
    qsizetype start = 0;
    while (start < target.size() && target[start] == u'/')
        ++start;
    return QUrl::fromLocalFile(path + u'/' + target.mid(start));
}

}

std::optional<QUrl> AttachmentNoteContext::getAttachmentFileUrl(const QString &name) const {
    if (name.isEmpty())
        return std::nullopt;
    if (name.startsWith(QStringLiteral("http://")) || name.startsWith(QStringLiteral("https://")))
        return QUrl(name);
    if (isEncrypted && (name.startsWith(QStringLiteral("../")) || name.startsWith(QStringLiteral("i/"))))
        return appending(folderUrl, name);
    if (isTextBundle)
        return appending(noteUrl, name);
    return appending(folderUrl, name);
}

namespace {
bool isInside(const QUrl &url, const QUrl &folder) {
    if (!url.isLocalFile() || !folder.isLocalFile())
        return false;
    const QString root = QDir::cleanPath(folder.toLocalFile());
    const QString path = QDir::cleanPath(url.toLocalFile());
    return path.startsWith(root == u'/' ? root : root + u'/');
}
}

bool AttachmentNoteContext::isConfined(const QUrl &url) const {
    // An unlocked encrypted note's bundle lives in the private temporary folder, not in the
    // note's folder; its own files are still the note's.
    return isInside(url, folderUrl) || (isTextBundle && isInside(url, noteUrl));
}
