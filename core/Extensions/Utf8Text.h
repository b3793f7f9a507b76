#pragma once

#include <QByteArray>
#include <QString>

// A text kept in UTF-8 until it is read: most of what a note keeps of its text is ASCII, which
// takes half the room of UTF-16. The bytes are of the exact size. A text UTF-8 cannot hold (a lone
// surrogate) stays in UTF-16; either way it reads back as it was given.
class Utf8Text {
public:
    Utf8Text() = default;
    explicit Utf8Text(const QString &text);

    QString toString() const;
    bool isEmpty() const { return m_utf8.isEmpty() && m_wide.isEmpty(); }
    // The UTF-8 bytes, shared; empty for a text kept in UTF-16.
    const QByteArray &utf8() const { return m_utf8; }
    // The text when it is kept in UTF-16, else empty.
    const QString &wide() const { return m_wide; }

private:
    QByteArray m_utf8;
    QString m_wide;
};
