#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure that only needs a message: its description is the text itself.
class TextError : public std::exception {
public:
    explicit TextError(const QString &text) : m_text(text), m_utf8(text.toUtf8()) {}

    QString errorDescription() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};
