/*
 * Searches folded texts for folded terms by comparing UTF-8 bytes. A FoldedTerm encodes its term
 * once, and FoldedText::contains looks for those bytes; a text kept in UTF-16 is searched with the
 * term's own string, so the term holds both forms.
 */
#include "core/Extensions/FoldedText.h"

#include <QVarLengthArray>

#include <cstring>
#include <optional>

namespace {

bool isHigh(char16_t c) {
    return (c & 0xFC00) == 0xD800;
}
bool isLow(char16_t c) {
    return (c & 0xFC00) == 0xDC00;
}

// The term's UTF-8 in `out`; false for a lone surrogate, which no stored UTF-8 text holds.
bool encode(QStringView term, QVarLengthArray<char, 64> &out) {
    const char16_t *units = term.utf16();
    for (qsizetype i = 0; i < term.size(); ++i) {
        char32_t c = units[i];
        if (isHigh(units[i])) {
            if (i + 1 >= term.size() || !isLow(units[i + 1]))
                return false;
            // Joins the pair and steps over its second unit: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200, which is U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (isLow(units[i])) {
            return false;
        }
        if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
            // Two bytes carry five and six bits: U+00E9 becomes C3 A9.
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | (c >> 18)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

} // namespace

FoldedTerm::FoldedTerm(const QString &folded) : m_text(folded) {
    QVarLengthArray<char, 64> bytes;
    m_encodable = encode(folded, bytes);
    if (m_encodable)
        m_utf8 = QByteArray(bytes.constData(), bytes.size());
}

FoldedText::FoldedText(const QString &folded) : m_text(folded) {}

bool FoldedText::contains(const FoldedTerm &term) const {
    const QStringView wide = m_text.wide();
    if (!wide.isEmpty())
        return wide.contains(term.m_text);
    const QByteArray &utf8 = m_text.utf8();
    // Answered before any byte search: the empty term occurs in every text, the empty one
    // included.
    if (term.m_text.isEmpty())
        return true;
    const QByteArray &bytes = term.m_utf8;
    // A term that cannot be encoded has no bytes, and an empty byte search would match everywhere,
    // so it is refused here.
    if (!term.m_encodable || bytes.size() > utf8.size())
        return false;
    // A single byte is one ASCII character, for which memchr is enough.
    if (bytes.size() == 1)
        return std::memchr(utf8.constData(), bytes[0], size_t(utf8.size())) != nullptr;
    return memmem(utf8.constData(), size_t(utf8.size()), bytes.constData(), size_t(bytes.size())) != nullptr;
}
