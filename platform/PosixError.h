#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failed system call: the errno value and the system's text for it.
class PosixError : public std::exception {
public:
    explicit PosixError(int code);

    int code() const noexcept { return m_code; }
    QString localizedDescription() const { return QString::fromLocal8Bit(m_description); }
    const char *what() const noexcept override { return m_description.constData(); }

private:
    int m_code;
    QByteArray m_description;
};

// The one place where a failed call's errno becomes an error.
PosixError posixError(int code);
