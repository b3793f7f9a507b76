/*
 * Turns launch arguments into URLs. absolute() drops empty arguments and resolves paths, opened()
 * makes URLs of its result and keeps the valid ones, and urls() is opened() without the first
 * address's text.
 */
#include "app/Helpers/LaunchArguments.h"

#include <QDir>

namespace {

bool isAddress(const QString &argument) {
    static const QStringList schemes = {QStringLiteral("quirnel"), QStringLiteral("nv"), QStringLiteral("nvalt"),
                                        QStringLiteral("file")};
    // “NV:x” counts as an address, whereas “:x” and “notes:1.txt” are paths: the one has no
    // scheme, the other one that is not listed.
    const qsizetype colon = argument.indexOf(u':');
    return colon > 0 && schemes.contains(argument.left(colon), Qt::CaseInsensitive);
}

}

namespace LaunchArguments {

QStringList absolute(const QStringList &arguments, const QString &workingDirectory) {
    QStringList result;
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            continue;
        // From /tmp/a the argument ../b.txt becomes /tmp/b.txt.
        result.append(isAddress(argument) ? argument : QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(argument)));
    }
    return result;
}

QList<QUrl> urls(const QStringList &arguments, const QString &workingDirectory) {
    return opened(arguments, workingDirectory).urls;
}

Opened opened(const QStringList &arguments, const QString &workingDirectory) {
    Opened result;
    for (const QString &argument : absolute(arguments, workingDirectory)) {
        const bool address = isAddress(argument);
        const QUrl url = address ? QUrl(argument, QUrl::StrictMode) : QUrl::fromLocalFile(argument);
        if (!url.isValid())
            continue;
        // Tested before the append, so the text belongs to the first valid URL and not to an
        // earlier argument that was skipped.
        if (result.urls.isEmpty())
            result.firstAsWritten = address ? argument : url.toString(QUrl::FullyEncoded);
        result.urls.append(url);
    }
    return result;
}

}
