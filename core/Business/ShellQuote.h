#pragma once

#include <QString>

// One argument for a POSIX shell: '…', each ' written as '\'' so no character is interpreted.
inline QString shellQuote(const QString &text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
