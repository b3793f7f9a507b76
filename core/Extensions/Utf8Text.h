#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// A text kept in UTF-8 until it is read: most of what a note keeps of its text is ASCII, which
// takes half the room of UTF-16. The bytes are of the exact size. A text UTF-8 cannot hold (a lone
// surrogate) is kept in UTF-16; either way it reads back as it was given.
class Utf8Text {
public:
    Utf8Text() = default;
    explicit Utf8Text(const QString &text);

    QString toString() const;
    bool isEmpty() const { return m_bytes.isEmpty(); }
    // The UTF-8 bytes, shared; empty for a text kept in UTF-16.
    const QByteArray &utf8() const { return m_wide ? noBytes() : m_bytes; }
    // The text when it is kept in UTF-16, else empty.
    QStringView wide() const {
        return m_wide ? QStringView(reinterpret_cast<const char16_t *>(m_bytes.constData()), m_bytes.size() / 2)
                      : QStringView();
    }

private:
    static const QByteArray &noBytes();
    // UTF-8, or the UTF-16 units when m_wide: one member for both keeps every copy small.
    QByteArray m_bytes;
    bool m_wide = false;
};
