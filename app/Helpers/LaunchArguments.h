#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// What a launch was asked to open. Arguments with one of the app's schemes ("quirnel", "nv",
// "nvalt", "file") are addresses; any other is a path, taken relative to the launch's folder.
namespace LaunchArguments {
// The arguments with every path made absolute, so that another process can use them.
QStringList absolute(const QStringList &arguments, const QString &workingDirectory);
// The arguments as addresses; texts that make no address are left out.
QList<QUrl> urls(const QStringList &arguments, const QString &workingDirectory);
// The same, with the first address's text as it was typed: QUrl lower-cases scheme and host.
struct Opened {
    QList<QUrl> urls;
    QString firstAsWritten;
};
Opened opened(const QStringList &arguments, const QString &workingDirectory);
}
