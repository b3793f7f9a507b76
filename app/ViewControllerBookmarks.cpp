#include "app/ViewController.h"

#include "platform/Log.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

// Key files picked in earlier runs are remembered by path; the path stands in for a bookmark.
// Only paths are logged: a setting's bytes may hold anything.
void ViewController::loadBookmarks(const std::optional<QByteArray> &data) {
    if (!data)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return;
    const QJsonObject entries = document.object();
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
        const QString path = entry.value().toString();
        if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
            Log::line(QStringLiteral("Error restoring sftp bookmark: no path for ") + entry.key());
            continue;
        }
        if (QFileInfo(path).isReadable())
            Log::line(QStringLiteral("Access for RSA key is successfull restored ") + QUrl::fromLocalFile(path).toString());
        else
            Log::line(QStringLiteral("RSA key not available: ") + path);
    }
}
