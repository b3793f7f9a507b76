/*
 * Converts text to "%XX" sequences and back by way of UTF-8. Encoding goes by code point and
 * either copies it or writes its bytes in hex, as isAllowed decides. Decoding collects plain
 * stretches and decoded bytes in one buffer and turns that into text only at the end, since one
 * character may span several sequences.
 */
#include "core/Extensions/PercentEncoding.h"

#include "core/Extensions/CharacterSets.h"

#include <QByteArray>
#include <QStringDecoder>

namespace {

bool isAsciiAlphanumeric(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

// The alphanumerics set goes by Unicode and is settled first, while the URL sets accept ASCII
// only. "%" is in none of the lists below, so encoded text is encoded again: "%20" becomes
// "%2520".
bool isAllowed(char32_t c, PercentEncodingSet set) {
    if (set == PercentEncodingSet::alphanumerics)
        return CharacterSets::isAlphanumeric(c);
    if (isAsciiAlphanumeric(c))
        return true;
    if (c > 0x7F)
        return false;
    const char *extra = "";
    switch (set) {
    case PercentEncodingSet::urlPathAllowed: extra = "!$&'()*+,-./:=@_~"; break;
    case PercentEncodingSet::urlQueryAllowed: extra = "!$&'()*+,-./:;=?@_~"; break;
    case PercentEncodingSet::urlHostAllowed: extra = "!$&'()*+,-.:;=[]_~"; break;
    case PercentEncodingSet::urlFragmentAllowed: extra = "!$&'()*+,-./:;=?@_~"; break;
    case PercentEncodingSet::alphanumerics: break;
    }
    for (const char *p = extra; *p; ++p)
        if (static_cast<char32_t>(*p) == c)
            return true;
    return false;
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

}

std::optional<QString> addingPercentEncoding(const QString &text, PercentEncodingSet allowed) {
    static const char hex[] = "0123456789ABCDEF";
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        const char32_t c = CharacterSets::scalarAt(text, i, &units);
        if (QChar::isSurrogate(c))
            return std::nullopt;
        if (isAllowed(c, allowed)) {
            result.append(QStringView(text).mid(i, units));
        } else {
            const QByteArray bytes = QStringView(text).mid(i, units).toUtf8();
            for (const char byte : bytes) {
                // char may be signed, and a byte from 0x80 up would then give a negative index.
                // 0xC3 gives hex[12] and hex[3], written "C3".
                const auto b = static_cast<unsigned char>(byte);
                result.append(u'%');
                result.append(QLatin1Char(hex[b >> 4]));
                result.append(QLatin1Char(hex[b & 0xF]));
            }
        }
        i += units;
    }
    return result;
}

std::optional<QString> removingPercentEncoding(const QString &text) {
    // Text without "%" is returned as it is and skips the UTF-8 check below.
    if (!text.contains(u'%'))
        return text;
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype plainStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        // Both digits must be there: in "a%2" i is 1, and i + 2 equals the size of 3, so the text
        // is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The plain text since the last sequence goes in first to keep the order: "a%C3%A9"
        // collects 61, C3, A9 and decodes to "aé".
        bytes.append(QStringView(text).mid(plainStart, i - plainStart).toUtf8());
        bytes.append(static_cast<char>(high * 16 + low));
        // Moves to the second digit; the loop's own step then passes it.
        i += 2;
        plainStart = i + 1;
    }
    bytes.append(QStringView(text).mid(plainStart).toUtf8());
    // Stateless makes a character cut off at the end, such as a lone "%C3", an error instead of a
    // remainder kept for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}
