/*
 * Opens the default git configuration once and reads single values from it as text.
 */
#include "core/Git/ConfigManager.h"

#include "core/Git/GitError.h"

ConfigManager::ConfigManager() {
    git_config *config = nullptr;
    const int result = git_config_open_default(&config);
    // Stored before the check so that a throw releases whatever was opened.
    m_cfg.reset(config);
    if (result != 0)
        throw gitUnknownError(QStringLiteral("Unable to open config"), result);
}

QString ConfigManager::readString(const QString &key) const {
    git_config_entry *entry = nullptr;
    if (git_config_get_entry(&entry, m_cfg.get(), key.toUtf8().constData()) != 0 || !entry)
        return {};
    // The text is copied out before the entry that holds it is freed. An entry without a value
    // reads as empty, just like a missing key.
    const QString value = entry->value ? QString::fromUtf8(entry->value) : QString();
    git_config_entry_free(entry);
    return value;
}
