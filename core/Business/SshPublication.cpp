/*
 * Plans jobs on the server as lists of steps and runs them over an open session. make, removal and
 * resourceInstall only build steps and touch no network; run carries them out in order. The order
 * matters: a folder is made before files go into it, and SFTP is opened before the first upload.
 * Paths are joined as plain text, so the remote and web roots must already end in "/".
 */
#include "core/Business/SshPublication.h"

#include "core/Business/ShellQuote.h"
#include "platform/Log.h"
#include "platform/PathContainment.h"
#include "platform/SshError.h"
#include "platform/SshSession.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isWebAddress(const QString &path) {
    return path.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || path.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

}

bool SshPublication::isUsableFolderName(const QString &name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

std::optional<SshPublication> SshPublication::make(const Input &input) {
    if (!isUsableFolderName(input.latinName))
        return std::nullopt;
    SshPublication publication;
    // With root "/srv/notes/" and name "trip" this gives "/srv/notes/trip/", and the steps below
    // add file names straight to it.
    publication.m_folder = input.remoteRoot + input.latinName + QLatin1Char('/');
    publication.m_address = QUrl(input.webRoot + input.latinName + QLatin1Char('/'));
    const QString folder = publication.m_folder;
    QList<SshStep> &steps = publication.m_steps;
    steps << SshStep::remoteCommand(QStringLiteral("mkdir -p ") + shellQuote(folder));
    steps << SshStep::sftpSession();
    steps << SshStep::remoteCommand(QStringLiteral("rm -r ") + shellQuote(folder + QStringLiteral("index.html")));
    // The page is required, so its failure ends the job. The archive and the attachments are not:
    // a failed one is logged and the rest still goes up.
    steps << SshStep::upload(input.page, folder + QStringLiteral("index.html"), true);
    steps << SshStep::upload(input.archive, folder + input.latinName + QStringLiteral(".zip"), false);
    bool imagesFolder = false;
    for (const AttachmentDetails &attachment : input.attachments) {
        if (isWebAddress(attachment.path) || !attachment.url.isLocalFile())
            continue;
        const QString local = attachment.url.toLocalFile();
        const QString name = QFileInfo(local).fileName();
        // The file name becomes part of a remote path, so it has to pass the same test as a folder
        // name; an address ending in "/" has an empty one and is skipped.
        if (!isUsableFolderName(name) || !PathContainment::isFileInside(local, input.noteFolder))
            continue;
        // The "i" folder is made once, just before the first accepted attachment, so a note
        // without any gets no such folder.
        if (!imagesFolder) {
            steps << SshStep::remoteCommand(QStringLiteral("mkdir -p ") + shellQuote(folder + QStringLiteral("i")));
            imagesFolder = true;
        }
        steps << SshStep::upload(local, folder + QStringLiteral("i/") + name, false);
    }
    return publication;
}

std::optional<QList<SshStep>> SshPublication::removal(const QString &uploadPath) {
    // Only the one final "/" of a folder path: "R//" names R itself.
    QString path = uploadPath;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString last = path.section(QLatin1Char('/'), -1);
    // "/srv/notes/trip/" ends in "trip" and passes. "/srv/notes//" still ends in "/" after the
    // cut, so its last part is empty and it is refused. A bare "trip" equals its own last part and
    // is refused for naming no parent folder.
    if (!isUsableFolderName(last) || path == last)
        return std::nullopt;
    return QList<SshStep>{SshStep::remoteCommand(QStringLiteral("rm -r ") + shellQuote(uploadPath))};
}

std::optional<QList<SshStep>> SshPublication::resourceInstall(const QString &resources, const QString &remoteRoot) {
    QList<SshStep> uploads;
    for (const QString &folder : {QStringLiteral("js"), QStringLiteral("fonts")}) {
        const QDir local(resources + QLatin1Char('/') + folder);
        // Uploads are collected before any other step, so an unreadable folder yields no plan at
        // all rather than half of one.
        if (!local.exists() || !local.isReadable())
            return std::nullopt;
        // Takes only the files directly in the folder, sorted by name, so the same folder gives
        // the same steps each time.
        for (const QString &name : local.entryList(QDir::Files, QDir::Name))
            uploads << SshStep::upload(local.filePath(name), remoteRoot + folder + QLatin1Char('/') + name, false);
    }
    QList<SshStep> steps{SshStep::remoteCommand(QStringLiteral("mkdir -p ") + shellQuote(remoteRoot + QStringLiteral("js/"))),
                         SshStep::remoteCommand(QStringLiteral("mkdir -p ") + shellQuote(remoteRoot + QStringLiteral("fonts/"))),
                         SshStep::sftpSession()};
    steps << uploads;
    steps << SshStep::upload(resources + QStringLiteral("/main.css"), remoteRoot + QStringLiteral("main.css"), true);
    return steps;
}

void SshPublication::run(SshSession &session, const QList<SshStep> &steps) {
    for (const SshStep &step : steps) {
        try {
            switch (step.kind) {
            case SshStep::Kind::command:
                session.run(step.command);
                break;
            case SshStep::Kind::openSftp:
                session.openSftp();
                break;
            case SshStep::Kind::upload:
                session.upload(step.local, step.remote, step.mode);
                break;
            }
        } catch (const SshError &error) {
            Log::line(QStringLiteral("SSH: ") + error.description());
            if (step.required)
                throw;
        }
    }
}
