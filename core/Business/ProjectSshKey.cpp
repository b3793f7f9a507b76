/*
 * Puts a folder's SSH key on the disk and joins it with its passphrase into credentials for git.
 * getAuthHandler leads the way: installSSHKey copies the keys from the settings and writes the
 * files, then getSSHKeyPassphrase asks the secret store and falls back to a passphrase still in
 * the settings. The file path follows from the settings key alone, so removeSSHKey finds the same
 * files without a record of them. A missing key or a failed write gives no handler, while an
 * unreadable store throws.
 */
#include "core/Business/Project.h"

#include "core/Business/ProjectSecrets.h"
#include "core/Business/Storage.h"
#include "core/Git/RuntimeError.h"
#include "core/Git/SshKeyHandler.h"
#include "core/Git/StaticSshKeyDelegate.h"
#include "core/KeychainError.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/PosixError.h"

#include <QFile>

#include <sys/stat.h>

// The folder's SSH key: its files, its passphrase and the credentials made of them.

namespace {

// Read and write for the owner only. The public key file gets the same mode.
constexpr unsigned int keyFileMode = 0600;

// Rewritten only when the bytes changed, so a pull every few seconds leaves the file alone.
bool writeKeyFile(const QString &path, const QByteArray &bytes) {
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes) {
        struct stat st {};
        // The mask drops the file type bits: a regular file reports 0100600, which leaves 0600. A
        // file with the right bytes but another mode, such as 0644, is written again to restore
        // it.
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 07777) == keyFileMode)
            return true;
    }
    try {
        AtomicFile::write(path, bytes, keyFileMode);
        return true;
    } catch (const PosixError &error) {
        Log::line(QStringLiteral("Unable to write the SSH key file ") + path + QStringLiteral(": ")
                  + error.localizedDescription());
        return false;
    }
}

}

std::optional<QUrl> Project::getSSHKeyUrl() const {
    const auto keys = Storage::getGitKeysDir();
    if (!keys)
        return std::nullopt;
    return QUrl::fromLocalFile(keys->toLocalFile() + QLatin1Char('/') + settingsKey);
}

std::optional<QUrl> Project::installSSHKey() {
    std::optional<QByteArray> privateKey;
    std::optional<QByteArray> publicKey;
    {
        // Held only while both keys are copied, so they belong together and the slower file work
        // below does not block other users of the lock.
        const std::lock_guard lock(m_gitSettingsLock);
        privateKey = settings.gitPrivateKey;
        publicKey = settings.gitPublicKey;
    }
    const auto key = getSSHKeyUrl();
    if (!key || !privateKey)
        return std::nullopt;
    const QString path = key->toLocalFile();
    if (!writeKeyFile(path, *privateKey))
        return std::nullopt;
    // A folder may have no public key, but one that is set and cannot be written fails the whole
    // installation.
    if (publicKey && !writeKeyFile(path + QStringLiteral(".pub"), *publicKey))
        return std::nullopt;
    return key;
}

// Null means that there is no key or that its files could not be written. A RuntimeError from
// getSSHKeyPassphrase passes through to the caller.
std::shared_ptr<SshKeyHandler> Project::getAuthHandler() {
    const auto key = installSSHKey();
    if (!key)
        return nullptr;
    // The public key file is only kept beside the private one; libssh2 derives it.
    return std::make_shared<SshKeyHandler>(std::make_shared<StaticSshKeyDelegate>(*key, getSSHKeyPassphrase()));
}

void Project::removeSSHKey() {
    const auto key = getSSHKeyUrl();
    if (!key)
        return;
    QFile::remove(key->toLocalFile());
    QFile::remove(key->toLocalFile() + QStringLiteral(".pub"));
}

QString Project::getSSHKeyPassphrase() {
    ProjectSecrets secrets(settingsKey);
    try {
        if (const auto stored = secrets.passphrase())
            return *stored;
    } catch (const KeychainError &error) {
        // A locked store is not a key without passphrase: that would end as a wrong passphrase.
        throw RuntimeError(QStringLiteral("Unable to read the passphrase of the SSH key from the secret store: ")
                           + QString::fromUtf8(error.what()));
    }
    // Reached only when the store answered that it has no passphrase. With none in the settings
    // either, the empty result stands for a key without one.
    if (!settings.gitPrivateKeyPassphrase || settings.gitPrivateKeyPassphrase->isEmpty())
        return {};
    const QString older = *settings.gitPrivateKeyPassphrase;
    // The settings give up the passphrase only after the store has taken it. If the store refuses,
    // it stays and the next call tries again; the caller gets it either way.
    if (secrets.savePassphrase(older)) {
        settings.gitPrivateKeyPassphrase.reset();
        saveSettings();
    }
    return older;
}

bool Project::setSSHKeyPassphrase(const QString &passphrase) {
    ProjectSecrets secrets(settingsKey);
    // An empty passphrase deletes the item instead of storing an empty text, so passphrase() later
    // reports none.
    return passphrase.isEmpty() ? secrets.removePassphrase() : secrets.savePassphrase(passphrase);
}
