#include "core/Extensions/Utf8Text.h"

#include <QStringDecoder>
#include <QStringView>

Utf8Text::Utf8Text(const QString &text) {
    if (!QStringView(text).isValidUtf16()) {
        m_wide = text;
        return;
    }
    // The conversion makes room for three bytes a character. Shrunk in place, the rest of that
    // room stays between the kept texts as small free pieces; a copy of the exact size frees it
    // whole.
    const QByteArray converted = text.toUtf8();
    m_utf8 = QByteArray(converted.constData(), converted.size());
}

QString Utf8Text::toString() const {
    if (m_utf8.isEmpty())
        return m_wide;
    // A byte order mark at the start is a character of the text, as any other.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(m_utf8);
}
