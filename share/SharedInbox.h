#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

// The inbox that `quirnel-share` fills and the application empties. The two sides share only the
// folder and the D-Bus signal; clips become visible by an atomic write or rename, never half made.
class SharedInbox {
public:
    struct Attachment {
        QString name; // only its last path component is used
        QByteArray data;
    };

    // Extensions of the entries the importer takes.
    static const QSet<QString> &fileExtensions();
    // The announcement of a complete clip.
    static const QString didEnqueue;         // "co.dorvek.Quirnel.share.didEnqueue"
    static const QString dbusInterface;      // "co.dorvek.Quirnel.share"
    static const QString dbusMember;         // "didEnqueue"
    static const QString dbusPath;

    // "Shared Inbox" in the private group folder, created when missing. Throws FileWriteError.
    static QUrl directory();
    // A text clip: "<safe title> - <UUID>.md" (or ".txt"), written atomically, then announced.
    static void enqueue(const QString &title, const QString &text, bool asMarkdown);
    // An attachment clip: a ".qrclip" folder with numbered subfolders, built in a hidden staging
    // folder and renamed into place when complete, then announced. Nothing for an empty list.
    static void enqueue(const QList<Attachment> &attachments);
    // The entry's name without extension, less a trailing " - <UUID>".
    static QString noteTitle(const QUrl &from);
    // A name from outside reduced to a plain base name: the last path component without leading
    // dots; empty when nothing usable is left.
    static QString plainBaseName(const QString &name);

private:
    static QString safeName(const QString &name);
    static void announce();
};
