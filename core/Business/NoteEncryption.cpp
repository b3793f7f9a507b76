// Encrypted notes: packing a note into its password envelope, unlocking it into a private
// temporary TextBundle, packing that again after each save, locking, and decrypting for good.
// Log lines name the file, never the title: an encrypted note's first line may be the secret.
#include "core/Business/Note.h"

#include "core/Business/NameHelper.h"
#include "core/Business/NoteAttachmentUse.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/FileCreationDate.h"
#include "core/Extensions/UrlPaths.h"
#include "core/Operation.h"
#include "platform/AtomicFile.h"
#include "platform/FileMove.h"
#include "platform/Log.h"
#include "platform/PasswordEnvelope.h"
#include "platform/PathContainment.h"
#include "platform/PosixError.h"
#include "platform/ZipArchive.h"
#include "platform/ZipArchiveError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

const QString packExtension = QStringLiteral("etp");
const QString bundleExtension = QStringLiteral("textbundle");
const QString archiveExtension = QStringLiteral("textpack");

class EncryptionFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString describe(const std::exception &error) {
    return QString::fromLocal8Bit(error.what());
}

QByteArray readWhole(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EncryptionFailure(QStringLiteral("Cannot read %1: %2")
                                    .arg(QFileInfo(path).fileName(), file.errorString())
                                    .toStdString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EncryptionFailure(QStringLiteral("Cannot read %1: %2")
                                    .arg(QFileInfo(path).fileName(), file.errorString())
                                    .toStdString());
    return bytes;
}

void removeQuietly(const QString &path) {
    try {
        FileMove::removeItem(path);
    } catch (const PosixError &) {
    }
}

// A hidden name beside `path` that nothing uses: the library ignores hidden entries, so a
// half-written pack or bundle never shows up as a note.
QString hiddenSibling(const QString &path, const QString &suffix) {
    return QFileInfo(path).path() + QStringLiteral("/.") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
           u'.' + suffix;
}

// A private temporary folder of one operation, removed with everything in it at scope end.
class ScratchFolder {
public:
    ScratchFolder() = default;
    ~ScratchFolder() {
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    void take(const QString &path) { m_path = path; }
    // Keeps the folder: it now belongs to the note.
    void release() { m_path.clear(); }
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// The unlocked copy, and its per-unlock folder once that is empty.
void removeUnlockedCopy(const QUrl &bundle) {
    const QString path = bundle.toLocalFile();
    QDir(path).removeRecursively();
    QDir().rmdir(QFileInfo(path).path());
}

// The files zipFolder takes from the folder, as relative paths.
QSet<QString> filesIn(const QString &folder) {
    QSet<QString> files;
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Links are left out of archives.
        if (it.fileInfo().isFile() && !it.fileInfo().isSymLink())
            files.insert(base.relativeFilePath(path));
    }
    return files;
}

// The pack on the disk must open with the password into exactly the archive, and the archive
// must hold every file of the folder it was made from.
void verifyPack(const QString &pack, const QString &password, const QByteArray &archiveBytes, const QString &archive,
                const QString &source) {
    if (PasswordEnvelope::decrypt(readWhole(pack), password) != archiveBytes)
        throw EncryptionFailure("The written pack does not open into the archive it was made from.");
    QSet<QString> listed;
    for (const QString &name : ZipArchive::list(archive)) {
        if (!name.endsWith(u'/'))
            listed.insert(name);
    }
    if (listed != filesIn(source))
        throw EncryptionFailure("The written pack does not hold every file of the note.");
}

// The copy's "assets" holds a file with the same bytes: only then may the original go.
bool holdsCopyOf(const QString &assets, const QString &file) {
    const QByteArray bytes = readWhole(file);
    QDirIterator it(assets, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().size() == bytes.size() && readWhole(path) == bytes)
            return true;
    }
    return false;
}

void writeNewFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw EncryptionFailure(QStringLiteral("Cannot write %1: %2")
                                    .arg(QFileInfo(path).fileName(), file.errorString())
                                    .toStdString());
}

} // namespace

bool Note::encrypt(const QString &password, QString *failure) {
    if (isUnlocked())
        return lock(failure);
    if (container() == NoteContainer::encryptedTextPack)
        return false;
    waitForPendingWrites();

    const std::lock_guard guard(writeLock());
    const QUrl oldUrl = url();
    const QString name = lastPathComponentWithoutExtension(oldUrl);
    ScratchFolder work;
    ScratchFolder bundleCopy;
    QString partialPack;
    QUrl packUrl;
    bool packInPlace = false;
    // The note's own attachment files, which the pack takes over.
    QList<QUrl> ownAttachments;
    try {
        if (password.isEmpty())
            throw EncryptionFailure("The password is empty.");

        QString source;
        if (!isTextBundle()) {
            // The copy is made from the text in memory, so that text must be the note's.
            if (isDownloaded(oldUrl) && !isLoaded())
                load(false);
            if (isDownloaded(oldUrl) && !isLoaded())
                throw EncryptionFailure("The note's text could not be read.");
            for (const AttachmentDetails &attachment : getImagesAndFiles(content())) {
                // A link that leads out of the folder is neither packed nor removed.
                if (QFileInfo(attachment.url.toLocalFile()).isFile() && !ownAttachments.contains(attachment.url) &&
                    isInOwnAttachmentFolder(*this, attachment.url) && !isLinkedByAnotherNote(*this, attachment.url) &&
                    !PathContainment::leadsOutThroughLink(attachment.url.toLocalFile(), project()->url.toLocalFile()))
                    ownAttachments.append(attachment.url);
            }
            const std::optional<QUrl> copy = convertFlatToTextBundle();
            if (!copy)
                throw EncryptionFailure("The note could not be copied into a TextBundle.");
            bundleCopy.take(copy->toLocalFile());
            source = bundleCopy.path();
            for (const QUrl &attachment : ownAttachments) {
                if (!holdsCopyOf(source + QStringLiteral("/assets"), attachment.toLocalFile()))
                    throw EncryptionFailure(QStringLiteral("The attachment %1 could not be copied.")
                                                .arg(lastPathComponent(attachment))
                                                .toStdString());
            }
        } else {
            if (!isDownloaded(oldUrl) && !save())
                throw EncryptionFailure("The note could not be written.");
            source = oldUrl.toLocalFile();
        }

        const std::optional<QUrl> archiveUrl = getTempTextPackURL();
        if (!archiveUrl)
            throw EncryptionFailure("No private temporary folder could be made.");
        const QString archive = archiveUrl->toLocalFile();
        work.take(QFileInfo(archive).path());
        ZipArchive::zipFolder(source, archive, false);
        const QByteArray archiveBytes = readWhole(archive);
        const QByteArray sealed = PasswordEnvelope::encrypt(archiveBytes, password);

        // A free name: two notes of one base name ("Plan.md", "Plan.txt") get two packs.
        packUrl = NameHelper::getUniqueFileName(name, 1, *project(), packExtension);
        partialPack = hiddenSibling(packUrl.toLocalFile(), QStringLiteral("etp-partial"));
        AtomicFile::write(partialPack, sealed);
        verifyPack(partialPack, password, archiveBytes, archive, source);
        FileMove::moveItem(partialPack, packUrl.toLocalFile());
        partialPack.clear();
        packInPlace = true;

        // The pack holds everything; only now do the note's own files go. They are first moved
        // aside in one step, so a failure here leaves them whole.
        if (isDownloaded(oldUrl)) {
            const QString aside = hiddenSibling(oldUrl.toLocalFile(), QStringLiteral("encrypted"));
            FileMove::moveItem(oldUrl.toLocalFile(), aside);
            packInPlace = false;
            try {
                FileMove::removeItem(aside);
            } catch (const PosixError &error) {
                Log::line(QStringLiteral("Encyption error: the plain copy %1 could not be removed: %2")
                              .arg(QFileInfo(aside).fileName(), error.localizedDescription()));
            }
        }
        packInPlace = false;
    } catch (const std::exception &error) {
        if (!partialPack.isEmpty())
            removeQuietly(partialPack);
        if (packInPlace)
            removeQuietly(packUrl.toLocalFile());
        setUrl(oldUrl);
        parseURL(true);
        Log::line(QStringLiteral("Encyption error: ") + lastPathComponent(oldUrl) + QStringLiteral(": ") +
                  describe(error));
        if (failure)
            *failure = describe(error);
        return false;
    }

    // The pack holds copies of these; nothing else links them.
    for (const QUrl &attachment : ownAttachments)
        removeQuietly(attachment.toLocalFile());

    setUrl(packUrl);
    setContainer(NoteContainer::encryptedTextPack);
    parseURL(true);
    cleanOut();
    removeTempContainer();
    invalidateCache();
    // A crash before the next full save must not leave the clear title and preview on the disk.
    if (const std::shared_ptr<Project> folder = project())
        folder->replaceCacheRecord(oldUrl, getMeta());
    return true;
}

void Note::encryptAndUnlock(const QString &password) {
    if (encrypt(password))
        unLock(password);
}

bool Note::unLock(const QString &password) {
    const QString name = lastPathComponentWithoutExtension(url());
    ScratchFolder fresh;
    try {
        const QByteArray sealed = readWhole(url().toLocalFile());
        const std::optional<QUrl> folder = Storage::shared().makeTempEncryptionDirectory();
        if (!folder)
            return false;
        fresh.take(folder->toLocalFile());
        const QString archive = fresh.path() + u'/' + name + u'.' + archiveExtension;
        const QString bundle = fresh.path() + u'/' + name + u'.' + bundleExtension;

        writeNewFile(archive, PasswordEnvelope::decrypt(sealed, password));
        bool unzipped = true;
        try {
            // Refuses absolute paths, "..", and links before writing anything.
            ZipArchive::unzip(archive, bundle);
        } catch (const ZipArchiveError &error) {
            Log::line(QStringLiteral("Decryption error: ") + describe(error));
            unzipped = false;
        }
        FileMove::removeItem(archive);
        if (!unzipped)
            return false;

        const std::lock_guard guard(writeLock());
        const std::optional<QUrl> previous = decryptedTemporarySrc();
        const NoteContainer previousContainer = container();
        setDecryptedTemporarySrc(QUrl::fromLocalFile(bundle));
        if (!loadTextBundle()) {
            setDecryptedTemporarySrc(previous);
            setContainer(previous ? previousContainer : NoteContainer::encryptedTextPack);
            return false;
        }
        fresh.release();
        m_packOutdated = false;
        reportSaveOutcome(std::nullopt);
        invalidateCache();
        load(false);
        loadTitle();
        setPassword(password);
        // A second unlock: the new copy replaces the one before.
        if (previous)
            removeUnlockedCopy(*previous);
        return true;
    } catch (const std::exception &error) {
        Log::line(QStringLiteral("Decryption error: ") + describe(error));
        return false;
    }
}

void Note::writeEncrypted() {
    const std::lock_guard guard(writeLock());
    if (m_removed)
        return;
    const std::optional<QUrl> bundle = decryptedTemporarySrc();
    if (!bundle)
        return;
    const QUrl pack = url();
    const std::optional<QString> own = password();
    if (!own || own->isEmpty()) {
        // Never another password (the master password, say): the pack would change its key.
        Log::line(QStringLiteral("Re-encryption skipped, no password of its own: ") + lastPathComponent(pack));
        reportSaveOutcome(QStringLiteral("The note has no password of its own to lock it with."));
        return;
    }
    const QString archive = bundle->toLocalFile() + u'.' + archiveExtension;
    std::optional<QString> failure;
    try {
        ZipArchive::zipFolder(bundle->toLocalFile(), archive, false);
        const QByteArray sealed = PasswordEnvelope::encrypt(readWhole(archive), *own);
        const std::optional<QDateTime> created = fileCreationDate(pack);
        // The old pack stays whole until the new one is on the disk; a protected one stays.
        AtomicFile::checkReplaceable(pack.toLocalFile());
        AtomicFile::write(pack.toLocalFile(), sealed);
        m_packOutdated = false;
        FileMove::setModificationTime(pack.toLocalFile(), modifiedLocalAt());
        if (created) {
            const std::optional<QDateTime> now = fileCreationDate(pack);
            if (!now || now->toMSecsSinceEpoch() != created->toMSecsSinceEpoch())
                setFileCreationDate(pack, *created);
        }
        Log::line(QStringLiteral("Quirnel successfully writed encrypted data for: ") + lastPathComponent(pack));
    } catch (const std::exception &error) {
        // The pack keeps its previous contents (or, when only its dates failed, has the new
        // ones); the next save, or locking, tries again.
        failure = describe(error);
    }
    removeQuietly(archive);
    reportSaveOutcome(m_packOutdated ? failure : std::nullopt);
}

void Note::queueReEncryption() {
    const std::lock_guard guard(writeLock());
    m_packOutdated = true;
    const std::shared_ptr<Note> self = weak_from_this().lock();
    if (!self) {
        writeEncrypted();
        return;
    }
    auto operation = std::make_shared<Operation>([self](Operation &current) {
        SeldomFields &side = self->seldom();
        {
            const std::lock_guard lock(side.pendingEncryptionLock);
            if (current.isCancelled() || side.pendingEncryption.get() != &current)
                return;
        }
        self->writeEncrypted();
        const std::lock_guard lock(side.pendingEncryptionLock);
        if (side.pendingEncryption.get() == &current)
            side.pendingEncryption.reset();
    });
    {
        // Only this note's waiting re-encryption is superseded; other notes' packs still get theirs.
        SeldomFields &side = seldom();
        const std::lock_guard lock(side.pendingEncryptionLock);
        if (side.pendingEncryption)
            side.pendingEncryption->cancel();
        side.pendingEncryption = operation;
    }
    Storage::shared().ciphertextWriter.addOperation(operation);
}

void Note::waitForPendingWrites() const {
    using namespace std::chrono_literals;
    Storage &storage = Storage::shared();
    // A blocked note has a write waiting or running; the write queues the re-encryption.
    while (isBlocked() && storage.plainWriter.operationCount() > 0)
        std::this_thread::sleep_for(100ms);
    while (storage.ciphertextWriter.operationCount() > 0)
        std::this_thread::sleep_for(100ms);
}

bool Note::lock(QString *failure) {
    if (!isUnlocked())
        return false;
    waitForPendingWrites();

    const std::lock_guard guard(writeLock());
    if (!isUnlocked())
        return false;
    if (m_packOutdated)
        writeEncrypted();
    if (m_packOutdated) {
        // Throwing the copy away now would lose the edits the pack does not hold.
        Log::line(QStringLiteral("Locking refused, the pack could not be written: ") + lastPathComponent(url()));
        if (failure)
            *failure = lastSaveError().value_or(QStringLiteral("The pack could not be written."));
        return false;
    }
    Log::line(QStringLiteral("Note \"") + lastPathComponent(url()) + QStringLiteral("\" successfully locked."));
    setContainer(NoteContainer::encryptedTextPack);
    cleanOut();
    parseURL(true);
    removeTempContainer();
    setDecryptedTemporarySrc(std::nullopt);
    setPassword(std::nullopt);
    return true;
}

bool Note::unEncrypt(const QString &password) {
    if (!isEncryptedAndLocked())
        return false;
    const std::lock_guard guard(writeLock());
    const QUrl packUrl = url();
    const QString name = lastPathComponentWithoutExtension(packUrl);
    ScratchFolder work;
    QString partialBundle;
    QUrl bundleUrl;
    bool bundleInPlace = false;
    try {
        const QByteArray archiveBytes = PasswordEnvelope::decrypt(readWhole(packUrl.toLocalFile()), password);
        const std::optional<QUrl> archiveUrl = getTempTextPackURL();
        if (!archiveUrl)
            throw EncryptionFailure("No private temporary folder could be made.");
        const QString archive = archiveUrl->toLocalFile();
        work.take(QFileInfo(archive).path());
        writeNewFile(archive, archiveBytes);

        // A free name: an existing bundle of another note is never unpacked into.
        bundleUrl = NameHelper::getUniqueFileName(name, 1, *project(), bundleExtension);
        partialBundle = hiddenSibling(bundleUrl.toLocalFile(), QStringLiteral("textbundle-partial"));
        try {
            ZipArchive::unzip(archive, partialBundle);
        } catch (const ZipArchiveError &error) {
            Log::line(QStringLiteral("Decryption error: ") + describe(error));
            removeQuietly(partialBundle);
            return false;
        }
        FileMove::moveItem(partialBundle, bundleUrl.toLocalFile());
        partialBundle.clear();
        bundleInPlace = true;
        FileMove::removeItem(packUrl.toLocalFile());
        bundleInPlace = false;
    } catch (const std::exception &error) {
        if (!partialBundle.isEmpty())
            removeQuietly(partialBundle);
        if (bundleInPlace)
            removeQuietly(bundleUrl.toLocalFile());
        Log::line(QStringLiteral("Decryption error: ") + describe(error));
        return false;
    }

    setUrl(bundleUrl);
    setContainer(NoteContainer::textBundleV2);
    setDecryptedTemporarySrc(std::nullopt);
    setPassword(std::nullopt);
    invalidateCache();
    load(true);
    parseURL(true);
    return true;
}

bool Note::unEncryptUnlocked() {
    if (!isUnlocked())
        return false;
    waitForPendingWrites();

    const std::lock_guard guard(writeLock());
    const std::optional<QUrl> temporary = decryptedTemporarySrc();
    if (!temporary)
        return false;
    const QUrl packUrl = url();
    const QUrl bundleUrl =
        NameHelper::getUniqueFileName(lastPathComponentWithoutExtension(packUrl), 1, *project(), bundleExtension);
    const QString aside = hiddenSibling(bundleUrl.toLocalFile(), QStringLiteral("textbundle-partial"));
    bool inFolder = false;
    bool inPlace = false;
    try {
        // Across file systems this copies; the copy appears under its real name in one rename.
        FileMove::moveItem(temporary->toLocalFile(), aside);
        inFolder = true;
        FileMove::moveItem(aside, bundleUrl.toLocalFile());
        inPlace = true;
        FileMove::removeItem(packUrl.toLocalFile());
    } catch (const std::exception &error) {
        // The note stays unlocked, with its copy back where it was.
        try {
            if (inPlace)
                FileMove::moveItem(bundleUrl.toLocalFile(), temporary->toLocalFile());
            else if (inFolder)
                FileMove::moveItem(aside, temporary->toLocalFile());
        } catch (const PosixError &) {
        }
        Log::line(QStringLiteral("Encryption removing error: ") + describe(error));
        return false;
    }

    removeTempContainer();
    setUrl(bundleUrl);
    setContainer(NoteContainer::textBundleV2);
    setDecryptedTemporarySrc(std::nullopt);
    setPassword(std::nullopt);
    m_packOutdated = false;
    reportSaveOutcome(std::nullopt);
    load(true);
    parseURL(true);
    return true;
}

std::optional<QUrl> Note::getTempTextPackURL() const {
    const std::optional<QUrl> folder = Storage::shared().makeTempEncryptionDirectory();
    if (!folder)
        return std::nullopt;
    return appendingPathComponent(*folder, lastPathComponentWithoutExtension(url()) + u'.' + archiveExtension);
}

void Note::cleanOut() {
    setIsParsed(false);
    // Taken out under the lock and freed after it, as the setters do.
    std::optional<QList<QUrl>> images;
    std::optional<QList<QUrl>> attachments;
    {
        const std::lock_guard lock(m_dataLock);
        images.swap(m_imageUrl);
        if (m_seldom)
            attachments.swap(m_seldom->attachments);
    }
    setCacheHash(std::nullopt);
    setContent(AttributedString());
    setPreview(QString());
    setTitle(QString());
    // What else was read from the text goes as well.
    setTags({});
    setCodeBlockRangesCache(std::nullopt);
}

void Note::removeTempContainer() {
    if (const std::optional<QUrl> bundle = decryptedTemporarySrc())
        removeUnlockedCopy(*bundle);
}
