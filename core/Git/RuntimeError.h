#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An error that is only its message; what() is that message.
class RuntimeError : public std::exception {
public:
    explicit RuntimeError(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
