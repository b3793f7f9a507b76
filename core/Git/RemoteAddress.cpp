#include "core/Git/RemoteAddress.h"

#include <QRegularExpression>
#include <QUrl>

bool isRemoteAddress(const QString &text) {
    if (text.isEmpty())
        return false;
    if (QUrl(text, QUrl::StrictMode).isValid())
        return true;
    // Not a URL to QUrl, yet what ssh and git take: a host, a colon, then the path.
    static const QRegularExpression shortSsh(QStringLiteral(R"(^(?:[^@\s/:]+@)?[^@\s/:]+:[^\s]+$)"));
    return shortSsh.match(text).hasMatch();
}
