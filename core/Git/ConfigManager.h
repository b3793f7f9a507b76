#pragma once

#include "core/Git/GitPointer.h"

#include <QString>

// Reader of the user's default git configuration.
class ConfigManager {
public:
    // Throws GitError when the configuration cannot be opened.
    ConfigManager();
    // The key's value; the empty text when it is missing.
    QString readString(const QString &key) const;

private:
    ConfigPointer m_cfg;
};
