/*
 * Builds the text by independent draws from the fixed alphabet, using Qt's global generator.
 */
#include "core/Extensions/StringRandom.h"

#include <QRandomGenerator>

QString randomStringAlphabet() {
    return QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

QString randomString(qsizetype length) {
    const QString alphabet = randomStringAlphabet();
    QString result;
    if (length <= 0)
        return result;
    result.reserve(length);
    // bounded() excludes its limit, so the index stays within 0 to 61.
    for (qsizetype i = 0; i < length; ++i)
        result.append(alphabet[QRandomGenerator::global()->bounded(static_cast<int>(alphabet.size()))]);
    return result;
}
