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

bool hasLoneSurrogate(QStringView text) {
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isHigh(units[i]) && i + 1 < text.size() && isLow(units[i + 1]))
            ++i;
        else if (isHigh(units[i]) || isLow(units[i]))
            return true;
    }
    return false;
}

// The term's UTF-8 in `out`; false for a lone surrogate, which no stored UTF-8 text holds.
bool encode(QStringView term, QVarLengthArray<char, 64> &out) {
    const char16_t *units = term.utf16();
    for (qsizetype i = 0; i < term.size(); ++i) {
        char32_t c = units[i];
        if (isHigh(units[i])) {
            if (i + 1 >= term.size() || !isLow(units[i + 1]))
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (isLow(units[i])) {
            return false;
        }
        if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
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

// The conversion makes room for three bytes a character. Shrunk in place, the rest of that room
// stays between the kept texts as small free pieces; a copy of the exact size frees it whole.
QByteArray exactCopy(const QByteArray &converted) {
    return QByteArray(converted.constData(), converted.size());
}

} // namespace

FoldedText::FoldedText(const QString &folded) {
    if (hasLoneSurrogate(folded))
        m_wide = folded;
    else
        m_utf8 = exactCopy(folded.toUtf8());
}

bool FoldedText::contains(const QString &foldedTerm) const {
    if (!m_wide.isEmpty())
        return m_wide.contains(foldedTerm);
    if (foldedTerm.isEmpty())
        return true;
    QVarLengthArray<char, 64> term;
    if (!encode(foldedTerm, term) || term.size() > m_utf8.size())
        return false;
    if (term.size() == 1)
        return std::memchr(m_utf8.constData(), term[0], size_t(m_utf8.size())) != nullptr;
    return memmem(m_utf8.constData(), size_t(m_utf8.size()), term.constData(), size_t(term.size())) != nullptr;
}
