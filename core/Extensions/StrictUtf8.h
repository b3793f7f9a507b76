#pragma once

#include <QByteArray>
#include <QStringEncoder>
#include <QStringView>

#include <optional>

// UTF-8 made part by part, as a file is to hold it: a lone surrogate, which UTF-8 cannot carry
// and Qt would quietly replace, leaves no bytes at all. No surrogate pair may be split between
// two parts; each is checked on its own.
class StrictUtf8 {
public:
    void append(QStringView part);
    // The bytes of every part so far, or none when one held a lone surrogate.
    std::optional<QByteArray> take();

private:
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QByteArray m_bytes;
    qsizetype m_used = 0;
};
