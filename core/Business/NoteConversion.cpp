// Turning a flat note into a TextBundle and back, with its attachments and their links.
#include "core/Business/Note.h"

#include "core/Business/NameHelper.h"
#include "core/Business/NoteAttachmentUse.h"
#include "core/Business/Project.h"
#include "core/Business/TextBundleInfo.h"
#include "core/DecodingError.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/ExistsAt.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "platform/FileMove.h"
#include "platform/Log.h"
#include "platform/PathContainment.h"
#include "platform/PosixError.h"
#include "platform/PrivateTempFolder.h"

#include <QFile>
#include <QSet>
#include <QUuid>

#include <sys/stat.h>

namespace {

// The result of mkdir is not reported: if the folder is still absent, the copy or move into it
// that follows in the callers throws PosixError, and they handle that. The process umask narrows
// the mode.
void makeFolder(const QUrl &url) {
    if (!existsAt(url))
        ::mkdir(QFile::encodeName(url.toLocalFile()).constData(), 0777);
}

// A lower-case UUID name with the extension that nothing in the folder uses yet.
QString freeName(const QUrl &folder, const QString &ext) {
    for (;;) {
        QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        if (!ext.isEmpty())
            name += u'.' + ext;
        if (!existsAt(appendingPathComponent(folder, name)))
            return name;
    }
}

// The files the text links, each once, in text order. A file that a link in the note's folder
// leads out to is left where it is: its bytes never go into the note's bundle.
QList<AttachmentDetails> distinctAttachments(const Note &note, const AttributedString &text) {
    QList<AttachmentDetails> result;
    QSet<QString> seen;
    const QString folder = note.project()->url.toLocalFile();
    for (const AttachmentDetails &attachment : getImagesAndFiles(text)) {
        // Compared by standardized path, so two links to one file give one entry, the one that
        // comes first in the text.
        const QString path = standardized(attachment.url).path();
        if (seen.contains(path) || PathContainment::leadsOutThroughLink(attachment.url.toLocalFile(), folder))
            continue;
        seen.insert(path);
        result.append(attachment);
    }
    return result;
}

} // namespace

// Only textBundleV2 leads to a bundle; any other value takes the flat branch. The refresh at the
// end runs whether or not the conversion worked, so the note in memory is read again from the file
// its URL then names.
void Note::convertContainer(NoteContainer to) {
    if (to == NoteContainer::textBundleV2) {
        // Collected while the note is still flat, because the list is needed again after setUrl
        // has moved the note to the bundle.
        const QList<AttachmentDetails> attachments = distinctAttachments(*this, content());
        if (const std::optional<QUrl> bundle = convertFlatToTextBundle()) {
            const QUrl destination = NameHelper::getUniqueFileName(lastPathComponentWithoutExtension(url()), 1,
                                                                   *project(), QStringLiteral("textbundle"));
            const QUrl oldUrl = url();
            try {
                // The bundle is finished in the temporary folder before it is moved into the
                // project, and the URL changes only after that move has succeeded.
                FileMove::moveItem(bundle->toLocalFile(), destination.toLocalFile());
                setUrl(destination);
                // A try of its own: once the bundle is in place, a flat file that cannot be
                // removed must not reach the outer catch, which handles a failed move.
                try {
                    FileMove::removeItem(oldUrl.toLocalFile());
                } catch (const PosixError &) {
                }
                // The bundle holds copies; the originals go once nothing else needs them.
                for (const AttachmentDetails &attachment : attachments) {
                    if (!isInOwnAttachmentFolder(*this, attachment.url) ||
                        isLinkedByAnotherNote(*this, attachment.url))
                        continue;
                    try {
                        FileMove::removeItem(attachment.url.toLocalFile());
                    } catch (const PosixError &) {
                    }
                }
            } catch (const PosixError &) {
                // The flat note stays what it was.
                try {
                    FileMove::removeItem(bundle->toLocalFile());
                } catch (const PosixError &) {
                }
            }
        }
    } else {
        convertTextBundleToFlat(lastPathComponentWithoutExtension(url()));
    }
    invalidateCache();
    // The container follows the URL first, so that the text is read from the right file.
    parseURL(true);
    load(true);
}

// Builds the bundle in a private temporary folder and returns its URL; the note and its files stay
// untouched, and the caller moves or packs the result. Gives nullopt if there is no folder or a
// write fails, after trying to remove what was written.
std::optional<QUrl> Note::convertFlatToTextBundle() {
    const std::optional<QString> temporary = PrivateTempFolder::path();
    if (!temporary)
        return std::nullopt;
    auto folder = std::make_shared<Project>(QUrl::fromLocalFile(*temporary));
    auto bundleNote = std::make_shared<Note>(lastPathComponentWithoutExtension(url()), folder, NoteType::Markdown,
                                             NoteContainer::textBundleV2);
    bundleNote->setOriginalExtension(pathExtension(url()));
    bundleNote->setContent(content());
    // The bundle's files are new; they keep the note's own creation date.
    bundleNote->setCreationDate(std::optional<QDateTime>(creationDate()));
    const QUrl bundleUrl = bundleNote->url();

    const QList<AttachmentDetails> attachments = distinctAttachments(*this, content());
    QString markdown = unloadAttachments(content()).string();
    // The first write comes before the attachments because makeFolder creates one level only:
    // "assets" can be made only inside a bundle folder that exists.
    if (!bundleNote->write(AttributedString(markdown))) {
        try {
            FileMove::removeItem(bundleUrl.toLocalFile());
        } catch (const PosixError &) {
        }
        return std::nullopt;
    }
    bool linksChanged = false;
    for (const AttachmentDetails &attachment : attachments)
        linksChanged = moveFilesFlatToAssets(markdown, attachment.url, attachment.path, bundleUrl) || linksChanged;
    // The second write is needed only if a link was rewritten; otherwise the bundle already holds
    // this text.
    if (linksChanged && !bundleNote->write(AttributedString(markdown))) {
        try {
            FileMove::removeItem(bundleUrl.toLocalFile());
        } catch (const PosixError &) {
        }
        return std::nullopt;
    }
    return bundleUrl;
}

// Copies one file into the bundle's "assets" and rewrites its link in the passed text. "i/cat.png"
// becomes "assets/cat.png"; if "files/cat.png" follows, the name is taken and that copy gets a
// UUID name ending in ".png". On false the text is unchanged.
bool Note::moveFilesFlatToAssets(QString &attributedString, const QUrl &from, const QString &imagePath, const QUrl &to) {
    const QUrl assets = appendingPathComponent(to, QStringLiteral("assets"));
    QString name = lastPathComponent(from);
    makeFolder(assets);
    // Two folders may hold files of one name; the bundle has one folder for both.
    if (existsAt(appendingPathComponent(assets, name)))
        name = freeName(assets, pathExtension(from));
    try {
        // Copied, not moved: the original goes only once the bundle is in place, and stays while
        // another note links it.
        FileMove::copyItem(from.toLocalFile(), appendingPathComponent(assets, name).toLocalFile());
    } catch (const PosixError &error) {
        Log::line(QStringLiteral("Enc error: ") + error.localizedDescription());
        return false;
    }
    attributedString = retargetImageLinks(attributedString, imagePath, QStringLiteral("assets/") + name);
    return true;
}

// Moves the text out first, then the attachments, and removes the bundle last. If "info.json"
// cannot be opened or decoded, it returns before changing anything, and the note stays a bundle.
void Note::convertTextBundleToFlat(const QString &name) {
    std::optional<TextBundleInfo> info;
    {
        QFile file(appendingPathComponent(url(), QStringLiteral("info.json")).toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return;
        try {
            info = TextBundleInfo::decode(file.readAll());
        } catch (const DecodingError &) {
            return;
        }
    }
    // The extension recorded in the bundle wins over the setting: with "txt" recorded, a note
    // "Plan" becomes "Plan.txt" if that name is free, even when the setting says "md".
    const QString flatExtension = info->flatExtension.value_or(UserDefaultsManagement::noteExtension());
    // Kept before setUrl replaces it; the attachments are still to be fetched from here and the
    // folder removed.
    const QUrl bundle = url();
    const QUrl textFile = appendingPathComponent(bundle, QStringLiteral("text.") + UserDefaultsManagement::noteExtension());
    const QUrl destination = NameHelper::getUniqueFileName(name, 1, *project(), flatExtension);

    // URL, type and container change before moveFilesAssetsToFlat, because its save() must write
    // the flat file and no longer the bundle.
    setUrl(destination);
    setType(NoteType::Markdown);
    setContainer(NoteContainer::none);
    try {
        FileMove::moveItem(textFile.toLocalFile(), destination.toLocalFile());
    } catch (const PosixError &) {
        // The save below writes the text from memory.
    }
    // False means that a file could not be moved out or the text was not saved, so the bundle
    // stays on the disk with what it still holds.
    if (!moveFilesAssetsToFlat(bundle, project()))
        return;
    try {
        FileMove::removeItem(bundle.toLocalFile());
    } catch (const PosixError &) {
    }
}

// Moves the linked files from the bundle's "assets" into the project's folders, rewrites their
// links and saves the note. Expects the note to have its flat URL and container already.
bool Note::moveFilesAssetsToFlat(const QUrl &src, const std::shared_ptr<Project> &project) {
    QString markdown = unloadAttachments(content()).string();
    bool everythingOut = true;
    for (const AttachmentDetails &attachment : distinctAttachments(*this, content())) {
        const QString name = lastPathComponent(attachment.url);
        // The MIME type picks the folder: "cat.png" goes to "i/cat.png", "report.pdf" to
        // "files/report.pdf".
        const QString subfolder =
            mimeType(attachment.url).startsWith(QLatin1String("image/")) ? QStringLiteral("i/") : QStringLiteral("files/");
        // The slash is dropped for the folder's name, "i/" giving "i", but kept in subfolder as
        // the prefix of the new link.
        const QUrl folder = appendingPathComponent(project->url, subfolder.chopped(1));
        const QUrl source = appendingPathComponent(appendingPathComponent(src, QStringLiteral("assets")), name);
        // A linked file that is not in "assets" keeps its link and does not count as a failure.
        if (!existsAt(source))
            continue;
        makeFolder(folder);

        QString finalName = name;
        try {
            FileMove::moveItem(source.toLocalFile(), appendingPathComponent(folder, name).toLocalFile());
        } catch (const PosixError &) {
            // The second attempt uses a name that nothing in the folder has yet. Only if this
            // fails too is the file still in the bundle, and everythingOut then keeps the bundle
            // from being removed.
            const QString freeFileName = freeName(folder, pathExtension(attachment.url));
            try {
                FileMove::moveItem(source.toLocalFile(), appendingPathComponent(folder, freeFileName).toLocalFile());
                finalName = freeFileName;
            } catch (const PosixError &) {
                everythingOut = false;
            }
        }
        markdown = retargetImageLinks(markdown, attachment.path, subfolder + finalName);
    }

    // The attachments are loaded again from the rewritten text, in the context of the note as it
    // is now, so that they no longer refer to the bundle.
    AttributedString text(markdown);
    loadAttachments(text, attachmentContext(*this));
    setContent(text);
    // save() stands first so that the text is written even when a file stayed behind.
    return save() && everythingOut;
}
