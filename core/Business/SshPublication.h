#pragma once

#include "core/Business/SshStep.h"
#include "core/Extensions/AttachmentDetails.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class SshSession;

// What publishing one note on the own server does, in order, built before any connection so
// the order can be checked without a server.
class SshPublication {
public:
    struct Input {
        // The note's latin name: the one folder it gets below the remote folder.
        QString latinName;
        // "sftpPath" and "sftpWeb", each ending in "/".
        QString remoteRoot;
        QString webRoot;
        // The built page and its archive.
        QString page;
        QString archive;
        QList<AttachmentDetails> attachments;
        // Local attachments are sent only when they, with their links followed, are files inside
        // this folder.
        QString noteFolder;
    };

    // Nothing when the latin name cannot be a single folder name on the server.
    static std::optional<SshPublication> make(const Input &input);
    // The note's last path component may only be a real folder name: "rm -r" on "." or ".."
    // would hit the remote folder itself or its parent.
    static bool isUsableFolderName(const QString &name);
    // The removal of a stored upload path; nothing when its last component is not usable.
    static std::optional<QList<SshStep>> removal(const QString &uploadPath);

    // The note's remote folder, ending in "/", and its public address.
    QString folder() const { return m_folder; }
    QUrl address() const { return m_address; }
    const QList<SshStep> &steps() const { return m_steps; }

    // The page resources the published pages load from the server: "js/", "fonts/" and
    // "main.css" at the top of the remote folder, readable by all and writable by the owner only.
    // Nothing when a local resource folder cannot be listed.
    static std::optional<QList<SshStep>> resourceInstall(const QString &resources, const QString &remoteRoot);

    // Runs the steps in order; throws SshError for the first required one that fails.
    static void run(SshSession &session, const QList<SshStep> &steps);

private:
    QString m_folder;
    QUrl m_address;
    QList<SshStep> m_steps;
};
