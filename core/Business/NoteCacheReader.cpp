#include "core/Business/NoteCacheReader.h"

#include "core/Business/SharedTagNames.h"
#include "core/Extensions/ReferenceDate.h"

#include <QString>
#include <QUrl>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Thrown inside the reader when the bytes need the general reader.
struct Unreadable {};

[[noreturn]] void unreadable() {
    throw Unreadable{};
}

// Far below the general reader's own limit; cache records nest two levels.
constexpr int maxDepth = 64;

// Bits of the record's keys.
constexpr unsigned urlField = 1u << 0;
constexpr unsigned attachmentsField = 1u << 1;
constexpr unsigned imageUrlField = 1u << 2;
constexpr unsigned titleField = 1u << 3;
constexpr unsigned previewField = 1u << 4;
constexpr unsigned modificationDateField = 1u << 5;
constexpr unsigned creationDateField = 1u << 6;
constexpr unsigned pinnedField = 1u << 7;
constexpr unsigned tagsField = 1u << 8;
constexpr unsigned selectedRangeField = 1u << 9;
constexpr unsigned requiredFields = urlField | titleField | previewField | modificationDateField |
                                    creationDateField | pinnedField | tagsField;

unsigned fieldNamed(const char *name, qsizetype size) {
    const auto is = [&](const char *known) {
        return qsizetype(std::strlen(known)) == size && std::memcmp(name, known, size_t(size)) == 0;
    };
    switch (size) {
    case 3: return is("url") ? urlField : 0;
    case 4: return is("tags") ? tagsField : 0;
    case 5: return is("title") ? titleField : 0;
    case 6: return is("pinned") ? pinnedField : 0;
    case 7: return is("preview") ? previewField : 0;
    case 8: return is("imageUrl") ? imageUrlField : 0;
    case 11: return is("attachments") ? attachmentsField : 0;
    case 12: return is("creationDate") ? creationDateField : 0;
    case 13: return is("selectedRange") ? selectedRangeField : 0;
    case 16: return is("modificationDate") ? modificationDateField : 0;
    default: return 0;
    }
}

class Reader {
public:
    explicit Reader(QByteArrayView json) : m_at(json.data()), m_end(json.data() + json.size()) {}

    QList<NoteMeta> records() {
        // The general reader skips a byte order mark too.
        if (m_end - m_at >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0)
            m_at += 3;
        QList<NoteMeta> result;
        skipSpace();
        expect('[');
        skipSpace();
        if (!take(']')) {
            // Records of one folder are alike: a few hundred bytes each.
            result.reserve((m_end - m_at) / 256 + 1);
            do {
                skipSpace();
                result.append(record());
                skipSpace();
            } while (take(','));
            expect(']');
        }
        skipSpace();
        if (m_at != m_end)
            unreadable();
        return result;
    }

private:
    const char *m_at;
    const char *m_end;

    bool atEnd() const { return m_at == m_end; }
    char peek() const { return atEnd() ? '\0' : *m_at; }

    void skipSpace() {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    bool take(char c) {
        if (m_at != m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    void expect(char c) {
        if (!take(c))
            unreadable();
    }

    void expectWord(const char *word) {
        const auto size = qsizetype(std::strlen(word));
        if (m_end - m_at < size || std::memcmp(m_at, word, size_t(size)) != 0)
            unreadable();
        m_at += size;
    }

    // One record; anything that would fail to decode is left to the general reader.
    NoteMeta record() {
        expect('{');
        NoteMeta meta;
        unsigned seen = 0;
        skipSpace();
        if (!take('}')) {
            do {
                skipSpace();
                const unsigned field = key();
                skipSpace();
                expect(':');
                skipSpace();
                // A key given twice: the general reader knows which one counts.
                if (field & seen)
                    unreadable();
                seen |= field;
                value(field, meta);
                skipSpace();
            } while (take(','));
            expect('}');
        }
        if ((seen & requiredFields) != requiredFields)
            unreadable();
        return meta;
    }

    void value(unsigned field, NoteMeta &meta) {
        switch (field) {
        case urlField: meta.url = url(); break;
        case attachmentsField: meta.attachments = optionalUrls(); break;
        case imageUrlField: meta.imageUrl = optionalUrls(); break;
        case titleField: meta.title = string(); break;
        case previewField: meta.preview = string(); break;
        case modificationDateField: meta.modificationDate = date(); break;
        case creationDateField: meta.creationDate = date(); break;
        case pinnedField: meta.pinned = boolean(); break;
        case tagsField: meta.tags = sharedTagNames(strings()); break;
        case selectedRangeField: meta.selectedRange = range(); break;
        default: skipValue(0); break;
        }
    }

    // A key without escapes, which every key this record knows is.
    unsigned key() {
        expect('"');
        const char *start = m_at;
        while (m_at != m_end && *m_at != '"') {
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '\\' || byte < 0x20)
                unreadable();
            ++m_at;
        }
        const char *stop = m_at;
        expect('"');
        // Unknown keys are only skipped, yet their bytes must be sound text.
        validateUtf8(start, stop);
        return fieldNamed(start, stop - start);
    }

    bool takeNull() {
        if (peek() != 'n')
            return false;
        expectWord("null");
        return true;
    }

    bool boolean() {
        if (peek() == 't') {
            expectWord("true");
            return true;
        }
        expectWord("false");
        return false;
    }

    // Strict UTF-8 as the general reader wants it: no overlong forms, no surrogates, nothing
    // beyond U+10FFFF.
    static void validateUtf8(const char *from, const char *to) {
        const auto *at = reinterpret_cast<const unsigned char *>(from);
        const auto *end = reinterpret_cast<const unsigned char *>(to);
        while (at != end) {
            const unsigned char lead = *at;
            if (lead < 0x80) {
                ++at;
                continue;
            }
            int length = 0;
            unsigned char low = 0x80, high = 0xBF;
            if (lead >= 0xC2 && lead <= 0xDF) {
                length = 2;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                length = 3;
                if (lead == 0xE0)
                    low = 0xA0;
                else if (lead == 0xED)
                    high = 0x9F;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                length = 4;
                if (lead == 0xF0)
                    low = 0x90;
                else if (lead == 0xF4)
                    high = 0x8F;
            } else {
                unreadable();
            }
            if (end - at < length || at[1] < low || at[1] > high)
                unreadable();
            for (int i = 2; i < length; ++i) {
                if (at[i] < 0x80 || at[i] > 0xBF)
                    unreadable();
            }
            at += length;
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        unreadable();
    }

    char16_t escape() {
        if (atEnd())
            unreadable();
        switch (*m_at++) {
        case '"': return u'"';
        case '\\': return u'\\';
        case '/': return u'/';
        case 'b': return u'\b';
        case 'f': return u'\f';
        case 'n': return u'\n';
        case 'r': return u'\r';
        case 't': return u'\t';
        case 'u': {
            if (m_end - m_at < 4)
                unreadable();
            unsigned unit = 0;
            for (int i = 0; i < 4; ++i)
                unit = unit * 16 + unsigned(hexDigit(m_at[i]));
            m_at += 4;
            // Each escaped unit stands for itself, paired surrogates or not, as in the general
            // reader.
            return char16_t(unit);
        }
        default:
            // The general reader takes unknown escapes in its own way.
            unreadable();
        }
    }

    // Scans a string; with `text` also decodes it.
    void scanString(QString *text) {
        expect('"');
        const char *run = m_at;
        bool ascii = true;
        for (;;) {
            if (atEnd())
                unreadable();
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '"' || byte == '\\') {
                // Plain ASCII, which most of a cache is, needs no UTF-8 check or decoding.
                if (!ascii) {
                    validateUtf8(run, m_at);
                    // fromUtf8 would drop a U+FEFF that opens the run; the general reader keeps it.
                    if (m_at - run >= 3 && std::memcmp(run, "\xEF\xBB\xBF", 3) == 0)
                        unreadable();
                }
                if (text && m_at != run) {
                    const QString part = ascii ? QString::fromLatin1(run, m_at - run) : QString::fromUtf8(run, m_at - run);
                    if (text->isEmpty())
                        *text = part;
                    else
                        text->append(part);
                }
                ++m_at;
                if (byte == '"')
                    return;
                const char16_t unit = escape();
                if (text)
                    text->append(QChar(unit));
                run = m_at;
                ascii = true;
                continue;
            }
            // Raw control characters are not JSON; the general reader has its own view of them.
            if (byte < 0x20)
                unreadable();
            if (byte >= 0x80)
                ascii = false;
            ++m_at;
        }
    }

    QString string() {
        QString text;
        scanString(&text);
        return text;
    }

    QStringList strings() {
        QStringList list;
        expect('[');
        skipSpace();
        if (take(']'))
            return list;
        do {
            skipSpace();
            if (peek() != '"')
                unreadable();
            list.append(string());
            skipSpace();
        } while (take(','));
        expect(']');
        return list;
    }

    // Only characters a URL may carry as they are, and whole percent escapes: strict parsing
    // has nothing to refuse there, so the cheaper tolerant parse gives the same URL.
    static bool isPlainUrlText(const QString &text) {
        const QChar *at = text.constData();
        const QChar *end = at + text.size();
        for (; at != end; ++at) {
            const char16_t c = at->unicode();
            if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
                continue;
            switch (c) {
            case u'-': case u'.': case u'_': case u'~': case u'/': case u':': case u'@':
            case u'!': case u'$': case u'&': case u'\'': case u'(': case u')': case u'*':
            case u'+': case u',': case u';': case u'=':
                continue;
            case u'%':
                if (end - at < 3 || !isHex(at[1].unicode()) || !isHex(at[2].unicode()))
                    return false;
                at += 2;
                continue;
            default:
                return false;
            }
        }
        return true;
    }

    static bool isHex(char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }

    QUrl url() {
        if (peek() != '"')
            unreadable();
        const QString text = string();
        const QUrl url(text, isPlainUrlText(text) ? QUrl::TolerantMode : QUrl::StrictMode);
        if (text.isEmpty() || !url.isValid())
            unreadable();
        return exactSize(url, text);
    }

    // A parsed path that was percent-encoded keeps a buffer of about three times its size, and
    // every listed note holds its URL: a local one is made again from its path, which it then
    // shares, when that gives the very same URL. Equal file URLs may differ in "//", so only one
    // written with it is made again.
    static QUrl exactSize(const QUrl &url, const QString &text) {
        if (!url.isLocalFile() || !text.startsWith(QLatin1String("file://")))
            return url;
        QString path = url.toLocalFile();
        path.squeeze();
        QUrl rebuilt = QUrl::fromLocalFile(path);
        return rebuilt == url ? rebuilt : url;
    }

    std::optional<QList<QUrl>> optionalUrls() {
        if (takeNull())
            return std::nullopt;
        QList<QUrl> urls;
        expect('[');
        skipSpace();
        if (take(']'))
            return urls;
        do {
            skipSpace();
            urls.append(url());
            skipSpace();
        } while (take(','));
        expect(']');
        return urls;
    }

    // A JSON number by the standard's grammar, read to the nearest double.
    double number() {
        const char *start = m_at;
        take('-');
        if (take('0')) {
            if (peek() >= '0' && peek() <= '9')
                unreadable();
        } else {
            digits();
        }
        if (take('.'))
            digits();
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            if (!take('+'))
                take('-');
            digits();
        }
        double value = 0;
        const auto [stop, error] = std::from_chars(start, m_at, value);
        // Too large or too small to hold: the general reader has its own answer.
        if (error != std::errc() || stop != m_at || !std::isfinite(value) ||
            (value != 0 && std::fabs(value) < 2.2250738585072014e-308))
            unreadable();
        return value;
    }

    void digits() {
        if (!(peek() >= '0' && peek() <= '9'))
            unreadable();
        while (peek() >= '0' && peek() <= '9')
            ++m_at;
    }

    QDateTime date() {
        const auto date = dateSinceReferenceDate(number());
        if (!date)
            unreadable();
        return *date;
    }

    qint64 integer() {
        const double n = number();
        // 2^53: beyond it a JSON number no longer names one integer.
        constexpr double exactLimit = 9007199254740992.0;
        if (std::trunc(n) != n || std::fabs(n) > exactLimit)
            unreadable();
        return static_cast<qint64>(n);
    }

    std::optional<TextRange> range() {
        if (takeNull())
            return std::nullopt;
        expect('[');
        skipSpace();
        const qint64 location = integer();
        skipSpace();
        expect(',');
        skipSpace();
        const qint64 length = integer();
        skipSpace();
        expect(']');
        return TextRange(location, length);
    }

    // Any JSON value, checked and passed over.
    void skipValue(int depth) {
        if (depth > maxDepth)
            unreadable();
        switch (peek()) {
        case '"': scanString(nullptr); return;
        case 't': expectWord("true"); return;
        case 'f': expectWord("false"); return;
        case 'n': expectWord("null"); return;
        case '[':
            ++m_at;
            skipSpace();
            if (take(']'))
                return;
            do {
                skipSpace();
                skipValue(depth + 1);
                skipSpace();
            } while (take(','));
            expect(']');
            return;
        case '{':
            ++m_at;
            skipSpace();
            if (take('}'))
                return;
            do {
                skipSpace();
                scanString(nullptr);
                skipSpace();
                expect(':');
                skipSpace();
                skipValue(depth + 1);
                skipSpace();
            } while (take(','));
            expect('}');
            return;
        default: number(); return;
        }
    }
};

} // namespace

std::optional<QList<NoteMeta>> NoteCacheReader::read(QByteArrayView json) {
    try {
        return Reader(json).records();
    } catch (const Unreadable &) {
        return std::nullopt;
    }
}
