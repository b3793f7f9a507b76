// A restart asked for by a setting keeps the notes unlocked as they were: their passwords go to the
// new process through the pipe it inherits, never through a file.
#include "app/AppDelegate.h"

#include "app/MainWindowHosts.h"
#include "app/MainWindowRequests.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "platform/ProcessHandover.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char *const unlockedNotes = "QUIRNEL_UNLOCKED_NOTES";

}

void AppDelegate::handOverUnlockedNotes() {
    QJsonArray notes;
    for (const std::shared_ptr<Note> &note : Storage::shared().noteList()) {
        const std::optional<QString> password = note->password();
        if (note->isUnlocked() && password)
            notes.append(QJsonObject{{QStringLiteral("url"), note->url().toString(QUrl::FullyEncoded)},
                                     {QStringLiteral("password"), *password}});
    }
    if (notes.isEmpty())
        return;
    QByteArray bytes = QJsonDocument(notes).toJson(QJsonDocument::Compact);
    // Too many to fit: they come back locked, as after a quit.
    ProcessHandover::offer(unlockedNotes, bytes);
    bytes.fill('\0');
}

void AppDelegate::takeHandedOverNotes() {
    QByteArray bytes = ProcessHandover::take(unlockedNotes);
    for (const QJsonValue &value : QJsonDocument::fromJson(bytes).array()) {
        const QUrl url(value[QLatin1String("url")].toString(), QUrl::StrictMode);
        const QString password = value[QLatin1String("password")].toString();
        if (url.isLocalFile() && !password.isEmpty())
            m_handedOverNotes.append({url, password});
    }
    bytes.fill('\0');
}

void AppDelegate::unLockHandedOverNotes() {
    const QList<std::pair<QUrl, QString>> notes = std::exchange(m_handedOverNotes, {});
    MainWindowRequests *main = mainWindowHost<MainWindowRequests>();
    for (const auto &[url, password] : notes) {
        const std::shared_ptr<Note> note = Storage::shared().getBy(url);
        if (!note || !note->isEncryptedAndLocked() || !note->unLock(password))
            continue;
        if (main)
            main->reloadRow(note);
    }
}
