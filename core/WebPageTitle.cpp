/*
 * Pulls the title out of a page's HTML by plain text search, without parsing the document, and
 * turns it into readable text. The raw text between the tags goes through the named references
 * first, then the numeric ones, and last has its white space collapsed.
 */
#include "core/WebPageTitle.h"

#include <QChar>
#include <QStringList>

#include <array>
#include <utility>

namespace {

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Surrogate values and numbers above 0x10FFFF are no characters, so "&#xD800;" stays as written.
bool isScalar(qulonglong value) {
    return value < 0x110000 && (value < 0xD800 || value > 0xDFFF);
}

// "&#x?([0-9a-fA-F]+);" at `at`: the length of the match, 0 for none.
qsizetype referenceLength(const QString &text, qsizetype at, bool &hex) {
    if (!QStringView(text).mid(at).startsWith(u"&#"))
        return 0;
    // Both passes accept the letters a to f. "&#1F;" therefore matches as a decimal reference, and
    // the conversion in decodeNumericReferences() then refuses it.
    for (const bool withX : {true, false}) {
        qsizetype i = at + 2;
        if (withX) {
            if (i >= text.size() || text[i] != u'x')
                continue;
            ++i;
        }
        const qsizetype digits = i;
        while (i < text.size() && isHexDigit(text[i]))
            ++i;
        if (i > digits && i < text.size() && text[i] == u';') {
            hex = withX;
            return i + 1 - at;
        }
    }
    return 0;
}

QString decodeNumericReferences(const QString &text) {
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        bool hex = false;
        const qsizetype length = text[i] == u'&' ? referenceLength(text, i, hex) : 0;
        if (length == 0) {
            result += text[i++];
            continue;
        }
        // For "&#x41;" at position 0 the length is 6 and the digits start at 3, which leaves 0 + 6
        // - 1 - 3 = 2 digits: 0x41, an "A".
        const qsizetype digitsStart = i + (hex ? 3 : 2);
        bool ok = false;
        const qulonglong value = QStringView(text).mid(digitsStart, i + length - 1 - digitsStart).toULongLong(&ok, hex ? 16 : 10);
        if (ok && isScalar(value)) {
            const char32_t scalar = char32_t(value);
            result += QString::fromUcs4(&scalar, 1);
        } else {
            // A reference that overflows or names no character is copied unchanged.
            result += QStringView(text).mid(i, length);
        }
        i += length;
    }
    return result;
}

} // namespace

std::optional<QString> extractTitle(const QString &html) {
    const qsizetype open = html.indexOf(QLatin1String("<title"), 0, Qt::CaseInsensitive);
    if (open < 0)
        return std::nullopt;
    const qsizetype tagEnd = html.indexOf(u'>', open);
    if (tagEnd < 0)
        return std::nullopt;
    const qsizetype close = html.indexOf(QLatin1String("</title>"), tagEnd + 1, Qt::CaseInsensitive);
    if (close < 0)
        return std::nullopt;
    // An empty title element gives an empty string, not nullopt.
    return cleanHTMLString(html.mid(tagEnd + 1, close - tagEnd - 1));
}

QString cleanHTMLString(const QString &string) {
    // "&amp;" last, so an escaped reference stays a reference's text.
    static const std::array<std::pair<QLatin1String, QLatin1String>, 6> named{{
        {QLatin1String("&lt;"), QLatin1String("<")},
        {QLatin1String("&gt;"), QLatin1String(">")},
        {QLatin1String("&quot;"), QLatin1String("\"")},
        {QLatin1String("&apos;"), QLatin1String("'")},
        {QLatin1String("&nbsp;"), QLatin1String(" ")},
        {QLatin1String("&amp;"), QLatin1String("&")},
    }};
    // Each reference is replaced across the whole text before the next, so "&amp;lt;" ends as
    // "&lt;" and not as "<".
    QString text = string;
    for (const auto &[reference, replacement] : named)
        text.replace(reference, replacement, Qt::CaseInsensitive);
    // Collapsing comes last so that white space from references, such as "&#10;", is covered too.
    return decodeNumericReferences(text).simplified();
}
