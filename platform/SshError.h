#pragma once

#include <QString>

#include <stdexcept>

// A failed SSH or SFTP step; what() is the description shown to the user.
class SshError : public std::runtime_error {
public:
    explicit SshError(const QString &description) : std::runtime_error(description.toStdString()) {}

    QString description() const { return QString::fromUtf8(what()); }
};
