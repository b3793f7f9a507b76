/*
 * Encrypts, decrypts, unlocks and locks a folder's notes one by one and brings the folder's own
 * state in line with the outcome. That state has two parts: whether the folder is encrypted, kept
 * in isEncrypted and as an empty marker file on the disk, and the password held in memory, whose
 * absence makes an encrypted folder count as locked. encrypt and decrypt change the first part,
 * unlock and lock the second.
 */
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlPaths.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

QUrl Project::getEncryptionStatusFilePath() const {
    return appendingPathComponent(url, QStringLiteral(".encrypt"));
}

bool Project::getEncryptionStatus() const {
    // exists() follows a link and is false when the target is missing, so the second test still
    // counts a dangling link as a marker.
    const QFileInfo marker(getEncryptionStatusFilePath().toLocalFile());
    return marker.exists() || marker.isSymLink();
}

bool Project::isLocked() const {
    return !password && isEncrypted;
}

QList<std::shared_ptr<Note>> Project::encrypt(const QString &password,
                                              QList<std::pair<std::shared_ptr<Note>, QString>> *failures) {
    if (isEncrypted)
        return {};
    QList<std::shared_ptr<Note>> encrypted;
    QStringList failed;
    for (const auto &note : storage.getNotesBy(*this)) {
        QString failure;
        if (note->encrypt(password, &failure)) {
            encrypted.append(note);
            continue;
        }
        failed.append(note->name());
        if (failures)
            failures->append({note, failure});
    }
    this->password.reset();
    // One failure is enough to leave the folder unmarked: with two notes encrypted and a third
    // failing, the two are returned and isEncrypted stays false.
    if (!failed.isEmpty()) {
        Log::line(QStringLiteral("Folder encryption failed for: ") + failed.join(QStringLiteral(", ")));
        return encrypted;
    }
    const QString marker = getEncryptionStatusFilePath().toLocalFile();
    // Removing first replaces a marker that is a link, where opening it would write through to the
    // target.
    QFile::remove(marker);
    QFile file(marker);
    if (file.open(QIODevice::WriteOnly))
        file.close();
    isEncrypted = true;
    return encrypted;
}

QList<std::shared_ptr<Note>> Project::decrypt(const QString &password) {
    if (!isEncrypted)
        return {};
    const QList<std::shared_ptr<Note>> notes = storage.getNotesBy(*this);
    QList<std::shared_ptr<Note>> decrypted;
    for (const auto &note : notes) {
        if (note->unEncrypt(password))
            decrypted.append(note);
    }
    // A note a wrong password left encrypted keeps the folder marked.
    const bool stillEncrypted =
        std::any_of(notes.cbegin(), notes.cend(), [](const auto &note) { return note->isEncrypted(); });
    if (!stillEncrypted) {
        QFile::remove(getEncryptionStatusFilePath().toLocalFile());
        isEncrypted = false;
    }
    return decrypted;
}

std::pair<QList<std::shared_ptr<Note>>, QList<std::shared_ptr<Note>>> Project::unlock(const QString &password) {
    const QList<std::shared_ptr<Note>> notes = storage.getNotesBy(*this);
    // With no notes there is nothing to test the password against, so it is kept as given.
    if (notes.isEmpty()) {
        this->password = password;
        return {};
    }
    QList<std::shared_ptr<Note>> unlocked;
    for (const auto &note : notes) {
        if (note->unLock(password)) {
            // One note that opens is enough to keep the password, even if others refuse it.
            this->password = password;
            unlocked.append(note);
        }
    }
    return {notes, unlocked};
}

QList<std::shared_ptr<Note>> Project::lock() {
    QList<std::shared_ptr<Note>> locked;
    for (const auto &note : storage.getNotesBy(*this)) {
        if (note->lock())
            locked.append(note);
    }
    password.reset();
    return locked;
}
