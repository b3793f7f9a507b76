#include "core/Extensions/Utf8Text.h"

#include <QStringDecoder>

Utf8Text::Utf8Text(const QString &text) {
    if (!QStringView(text).isValidUtf16()) {
        m_bytes = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
        m_wide = true;
        return;
    }
    // The conversion makes room for three bytes a character. Shrunk in place, the rest of that
    // room stays between the kept texts as small free pieces; a copy of the exact size frees it
    // whole.
    const QByteArray converted = text.toUtf8();
    m_bytes = QByteArray(converted.constData(), converted.size());
}

QString Utf8Text::toString() const {
    if (m_wide)
        return wide().toString();
    // A byte order mark at the start is a character of the text, as any other.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(m_bytes);
}

const QByteArray &Utf8Text::noBytes() {
    static const QByteArray none;
    return none;
}
