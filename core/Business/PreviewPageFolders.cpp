#include "core/Business/PreviewPage.h"

#include "core/Business/MarkdownRendering.h"
#include "core/Business/Note.h"
#include "core/UserDefaultsManagement.h"
#include "platform/AtomicFile.h"
#include "platform/DirectoryEntries.h"
#include "platform/FileMove.h"
#include "platform/Log.h"
#include "platform/PosixError.h"
#include "platform/PrivateTempFolder.h"
#include "platform/ZipArchive.h"
#include "platform/ZipArchiveError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool isPlainName(const QString &name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/');
}

// The page resources copied into the page folder. Links stay links (the code themes, the
// highlighter, MathJax and the code font are Debian's files); "css" and "js" are replaced as a
// whole, and removing them removes links, never what they point to. Entries already there stay.
void copyResources(const QString &resources, const QString &pageFolder) {
    QStringList entries;
    try {
        entries = directoryEntries(resources);
    } catch (const PosixError &error) {
        Log::line(error.localizedDescription());
        return;
    }
    for (const QString &entry : entries) {
        const QString target = pageFolder + u'/' + entry;
        try {
            if (entry == QLatin1String("css") || entry == QLatin1String("js"))
                FileMove::removeItem(target);
        } catch (const PosixError &) {
        }
        try {
            FileMove::copyItem(resources + u'/' + entry, target);
        } catch (const PosixError &) {
        }
    }
}

// The note as a ZIP file: a bundle with its folder as the one top entry, a flat file alone.
void zipNote(const Note &note, const QString &archive) {
    const QString source = note.getURL().toLocalFile();
    try {
        if (QFileInfo(source).isDir())
            ZipArchive::zipFolder(source, archive, true);
        else
            ZipArchive::zipFiles({source}, archive);
    } catch (const ZipArchiveError &error) {
        Log::line(QString::fromUtf8(error.what()));
    }
}

} // namespace

std::optional<QString> PreviewPage::previewPageFolder(const QString &view) {
    if (!isPlainName(view))
        return std::nullopt;
    const std::optional<QString> pages = PrivateTempFolder::subfolder(previewFolderName);
    if (!pages)
        return std::nullopt;
    const QString folder = *pages + u'/' + view;
    // Never a link that leads the page elsewhere.
    if (QFileInfo(folder).isSymLink())
        QFile::remove(folder);
    if (!QDir().mkpath(folder))
        return std::nullopt;
    return folder;
}

void PreviewPage::removePreviewPageFolder(const QString &view) {
    if (!isPlainName(view))
        return;
    if (const std::optional<QString> base = PrivateTempFolder::path()) {
        const QString folder = *base + u'/' + previewFolderName + u'/' + view;
        if (QFileInfo(folder).isSymLink())
            QFile::remove(folder);
        else
            QDir(folder).removeRecursively();
    }
}

std::optional<QUrl> PreviewPage::createTemporaryBundle(const QString &pageHTMLString, const QUrl &at) {
    const std::optional<QString> resources = resourceFolder();
    if (!resources)
        return std::nullopt;
    const QString pageFolder = QDir::cleanPath(at.toLocalFile());
    QDir().mkpath(pageFolder);

    const QString index = pageFolder + QStringLiteral("/index.html");
    // A folder from an earlier page keeps its resources: only the page and its images change.
    if (!QFileInfo::exists(index) || !QFileInfo::exists(pageFolder + QStringLiteral("/main.css")))
        copyResources(*resources, pageFolder);

    // The page is written inside the folder, never through a link out of it.
    if (QFileInfo(index).isSymLink())
        QFile::remove(index);
    try {
        AtomicFile::write(index, pageHTMLString.toUtf8(), AtomicFile::Durability::unsynced);
    } catch (const PosixError &) {
    }
    return QUrl::fromLocalFile(index);
}

std::optional<QUrl> PreviewPage::buildPage(const Note &note, const QUrl &at, bool web, bool print) {
    const std::optional<QString> rendered =
        renderMarkdownHTML(note.getPrettifiedContent(), !web && !print, !web);
    if (!rendered)
        return std::nullopt;
    QString html = *rendered;
    const QUrl images = imagesFolder(note);

    std::optional<QString> archiveName;
    std::optional<QString> webPath;
    if (web) {
        archiveName = note.getLatinName() + QStringLiteral(".zip");
        QDir().mkpath(at.toLocalFile());
        zipNote(note, QDir(at.toLocalFile()).filePath(*archiveName));
        webPath = UserDefaultsManagement::customWebServer() ? UserDefaultsManagement::sftpWeb().value_or(QString())
                                                            : UserDefaultsManagement::webPath();
    }

    html = loadAttachments(html, note, !web && !print);
    const std::optional<QList<QUrl>> imageUrl = note.imageUrl();
    if (imageUrl && !imageUrl->isEmpty())
        html = loadImages(images, html, at, web);

    const std::optional<QString> page = htmlFromTemplate(html, webPath, print, archiveName, &note);
    if (!page)
        return std::nullopt;
    return createTemporaryBundle(*page, at);
}

std::optional<QUrl> PreviewPage::buildPageInFreshFolder(const Note &note, const QString &folderName, bool web,
                                                        bool print) {
    PrivateTempFolder::removeSubfolder(folderName);
    const std::optional<QString> folder = PrivateTempFolder::subfolder(folderName);
    if (!folder)
        return std::nullopt;
    return buildPage(note, QUrl::fromLocalFile(*folder), web, print);
}

std::optional<QUrl> PreviewPage::buildUploadPage(const Note &note) {
    return buildPageInFreshFolder(note, uploadFolderName, true, false);
}
