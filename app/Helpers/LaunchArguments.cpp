#include "app/Helpers/LaunchArguments.h"

#include <QDir>

namespace {

bool isAddress(const QString &argument) {
    static const QStringList schemes = {QStringLiteral("quirnel"), QStringLiteral("nv"), QStringLiteral("nvalt"),
                                        QStringLiteral("file")};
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
        result.append(isAddress(argument) ? argument : QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(argument)));
    }
    return result;
}

QList<QUrl> urls(const QStringList &arguments, const QString &workingDirectory) {
    QList<QUrl> result;
    for (const QString &argument : absolute(arguments, workingDirectory)) {
        const QUrl url = isAddress(argument) ? QUrl(argument, QUrl::StrictMode) : QUrl::fromLocalFile(argument);
        if (url.isValid())
            result.append(url);
    }
    return result;
}

}
