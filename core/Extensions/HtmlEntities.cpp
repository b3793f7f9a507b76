/*
 * Decodes in one pass from left to right: an "&" is paired with the next ";", and the text between
 * them goes to the numeric or the named lookup. When that finds no character, the "&" is copied
 * and scanning goes on right behind it. Output is not scanned again, so "&amp;lt;" becomes "&lt;"
 * and not "<".
 */
#include "core/Extensions/HtmlEntities.h"

#include <QStringView>

#include <optional>

namespace {

std::optional<char32_t> numericReference(QStringView body) {
    bool ok = false;
    const uint value = body.startsWith(u'x') || body.startsWith(u'X') ? body.mid(1).toUInt(&ok, 16) : body.toUInt(&ok, 10);
    // A reference to zero, a surrogate or a value past U+10FFFF is refused and so stays in the
    // text as written.
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return char32_t(value);
}

std::optional<char32_t> namedReference(QStringView body) {
    if (body == u"amp")
        return U'&';
    if (body == u"lt")
        return U'<';
    if (body == u"gt")
        return U'>';
    if (body == u"quot")
        return U'"';
    if (body == u"apos")
        return U'\'';
    return std::nullopt;
}

} // namespace

QString decodingHtmlEntities(const QString &text) {
    if (!text.contains(u'&'))
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype semicolon = text[i] == u'&' ? text.indexOf(u';', i + 1) : -1;
        // The body must have one to nine characters; "&#x10FFFF;" has its semicolon 9 places on
        // and passes.
        if (semicolon > i + 1 && semicolon - i <= 10) {
            const QStringView body = QStringView(text).mid(i + 1, semicolon - i - 1);
            const std::optional<char32_t> character =
                body.startsWith(u'#') ? numericReference(body.mid(1)) : namedReference(body);
            if (character) {
                result += QString::fromUcs4(&*character, 1);
                i = semicolon + 1;
                continue;
            }
        }
        result += text[i];
        ++i;
    }
    return result;
}
