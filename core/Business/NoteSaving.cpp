// Writing a note's text to its files: queued saves, synchronous saves and the writer.
#include "core/Business/Note.h"

#include "core/Business/Storage.h"
#include "core/CodeBlockDetector.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringTags.h"
#include "core/Extensions/FileCreationDate.h"
#include "core/Extensions/NewFileWriting.h"
#include "core/Extensions/StrictUtf8.h"
#include "core/Business/NoteAttachment.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "core/Operation.h"
#include "core/UserDefaultsManagement.h"
#include "platform/AtomicFile.h"
#include "platform/FileMove.h"
#include "platform/Log.h"
#include "platform/PosixError.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>

namespace {

const QString infoFileName = QStringLiteral("info.json");
constexpr qsizetype writesAfterAMomentFrom = 64 * 1024;
constexpr std::chrono::milliseconds writeMoment(40);

class UnencodableTextError : public std::runtime_error {
public:
    UnencodableTextError() : std::runtime_error("The text can’t be saved as UTF-8.") {}
};

QString describe(const std::exception &error) {
    if (const auto *posix = dynamic_cast<const PosixError *>(&error))
        return posix->localizedDescription();
    return QString::fromUtf8(error.what());
}

// The bundle's own "info.json"; a failure leaves the old one, and the text is still written.
void writeInfo(const QUrl &infoUrl, const QString &text) {
    try {
        AtomicFile::write(infoUrl.toLocalFile(), text.toUtf8());
    } catch (const PosixError &) {
    }
}

void applyAttributes(const QUrl &file, const NoteFileAttributes &attributes) {
    const QString path = file.toLocalFile();
    // The permission bits already carried over with the atomic write.
    FileMove::setModificationTime(path, attributes.modificationDate);
    if (!attributes.creationDate)
        return;
    // A replaced file is a new file: its birth time is now, so the date goes into the attribute.
    const std::optional<QDateTime> current = fileCreationDate(file);
    if (current && current->toMSecsSinceEpoch() == attributes.creationDate->toMSecsSinceEpoch())
        return;
    try {
        setFileCreationDate(file, *attributes.creationDate);
    } catch (const PosixError &error) {
        // A file system without extended attributes keeps no creation date at all.
        if (error.code() != ENOTSUP)
            throw;
    }
}

} // namespace

void Note::saveAttributed(const AttributedString &attributed) {
    if (container() == NoteContainer::encryptedTextPack)
        return;
    // Shares the text and the runs' chunks with the editor's string: no copy of a long note.
    AttributedString copy = attributed;
    // The note holds the edit at once: an editor filled again before the write runs shows it,
    // and its next save carries it on.
    setContent(copy);
    setModifiedLocalAt(QDateTime::currentDateTimeUtc());

    const std::weak_ptr<Note> weak = weak_from_this();
    if (weak.expired()) {
        // Nothing could hold this note while its write waits.
        saveContent(copy);
        return;
    }
    Storage &storage = Storage::shared();
    // A long note's write takes a processor for many milliseconds: it begins once the key that
    // made it had a moment to reach the screen, and a save queued meanwhile replaces it.
    const auto begins = std::chrono::steady_clock::now() +
                        (copy.length() >= writesAfterAMomentFrom ? writeMoment : std::chrono::milliseconds(0));
    auto operation = std::make_shared<Operation>([weak, copy = std::move(copy), &storage, begins](Operation &self) mutable {
        while (!self.isCancelled() && std::chrono::steady_clock::now() < begins)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::shared_ptr<Note> note = weak.lock();
        if (!note || self.isCancelled())
            return;
        note->saveContent(copy);
        // Off the main thread, so that the next search finds the edit folded.
        note->refreshFoldedSearchText();
        // The editor goes on typing into the buffer this write shared: with no copy left
        // sharing it, its next key edits it in place instead of copying the whole text.
        copy = AttributedString();
        note->unshareContent();
        storage.writerPause();
        SeldomFields &side = note->seldom();
        const std::lock_guard lock(side.pendingWriteLock);
        // Only the note's last write clears the mark: a newer one may be waiting behind it.
        if (!self.isCancelled() && side.pendingWrite.get() == &self) {
            note->setIsBlocked(false);
            side.pendingWrite.reset();
        }
    });
    {
        SeldomFields &side = seldom();
        const std::lock_guard lock(side.pendingWriteLock);
        if (side.pendingWrite)
            side.pendingWrite->cancel();
        side.pendingWrite = operation;
        setIsBlocked(true);
    }
    storage.plainWriter.addOperation(operation);
}

void Note::dropPendingWrites() {
    const std::lock_guard guard(writeLock());
    m_removed = true;
    // Its text has no file to reach any more.
    reportSaveOutcome(std::nullopt);
    SeldomFields &side = seldom();
    {
        const std::lock_guard lock(side.pendingWriteLock);
        if (side.pendingWrite)
            side.pendingWrite->cancel();
        side.pendingWrite.reset();
        setIsBlocked(false);
    }
    const std::lock_guard lock(side.pendingEncryptionLock);
    if (side.pendingEncryption)
        side.pendingEncryption->cancel();
    side.pendingEncryption.reset();
}

void Note::waitForPendingWrite() {
    SeldomFields &side = seldom();
    for (;;) {
        std::shared_ptr<Operation> pending;
        {
            const std::lock_guard lock(side.pendingWriteLock);
            pending = side.pendingWrite;
        }
        if (!pending || pending->isFinished())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Note::saveContent(const AttributedString &content) {
    const std::lock_guard lock(writeLock());
    setContent(content);
    // Only the characters reach the file: its bytes are made without rebuilding the runs.
    const std::optional<QByteArray> markdown = unloadAttachmentsUtf8(content);
    setModifiedLocalAt(QDateTime::currentDateTimeUtc());
    if (!writeWrapper(markdown))
        return;
    const std::shared_ptr<Note> self = weak_from_this().lock();
    if (!self)
        return;
    Storage &storage = Storage::shared();
    if (!storage.noteList().contains(self))
        storage.add(self);
}

bool Note::save() {
    return writeWrapper(unloadAttachmentsUtf8(content()));
}

std::optional<std::pair<QString, QUrl>> Note::save(const QByteArray &data, const std::optional<QString> &preferredName) {
    return storeNewAttachment(getAttachDirectory(data), preferredName, [&](const QString &path, QString &error) {
        return writeNewFile(path, data, error);
    });
}

std::optional<std::pair<QString, QUrl>> Note::saveCopy(const QString &source, const std::optional<QString> &preferredName) const {
    QFile file(source);
    // The first bytes tell an image from another file.
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
    if (!file.isOpen()) {
        Log::line(QStringLiteral("Attachment error: ") + file.errorString());
        return std::nullopt;
    }
    return storeNewAttachment(getAttachDirectory(head), preferredName, [&](const QString &path, QString &error) {
        return copyToNewFile(source, path, error);
    });
}

std::optional<std::pair<QString, QUrl>> Note::storeNewAttachment(
    const QUrl &folder, const std::optional<QString> &preferredName,
    const std::function<bool(const QString &, QString &)> &create) const {
    NoteAttachment::createDirectoryIfNeeded(folder);
    // Another writer may take the free name first; creation never replaces a file.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = getFileName(folder, attempt == 0 ? preferredName : std::nullopt);
        if (name.isEmpty())
            return std::nullopt;
        const QUrl file = appendingPathComponent(folder, name);
        QString error;
        if (create(file.toLocalFile(), error))
            return std::make_pair(lastPathComponent(folder) + u'/' + name, file);
        if (QFile::exists(file.toLocalFile()))
            continue;
        Log::line(QStringLiteral("Attachment error: ") + error);
        return std::nullopt;
    }
    return std::nullopt;
}

bool Note::saveSimple() {
    return write(content());
}

bool Note::replace(const QString &tag, const QString &with) {
    if (!isLoaded() && contentLength() == 0 && !isEncryptedAndLocked())
        load(false);
    // Most notes lack the tag: they are told apart without looking for code.
    if (!contentString().contains(tag, Qt::CaseInsensitive))
        return false;
    bool changed = false;
    modifyContent([&](AttributedString &text) {
        const QList<TextRange> codeBlocks = CodeBlockDetector::shared().findCodeBlocks(text);
        changed = replaceTag(text, tagMarks(text, codeBlocks), tag, with);
    });
    if (!changed)
        return false;
    cacheCodeBlocks();
    save();
    return true;
}

bool Note::deleteTag(const QString &tag) {
    return replace(tag, QString());
}

bool Note::write(const AttributedString &attributedString) {
    return writeWrapper(getFileWrapper(attributedString, false));
}

bool Note::writeWrapper(const std::optional<QByteArray> &wrapper) {
    const std::lock_guard lock(writeLock());
    if (m_removed)
        return false;
    // A locked pack holds ciphertext only: text written to it would replace the note.
    if (isEncryptedAndLocked())
        return false;
    // The file is stamped with the time of this write, and the note remembers the same time,
    // so that the file does not look changed on the disk afterwards.
    setModifiedLocalAt(QDateTime::currentDateTimeUtc());

    const QUrl location = getURL();
    const NoteFileAttributes attributes = getFileAttributes();

    if (isTextBundle()) {
        const QUrl infoUrl = appendingPathComponent(location, infoFileName);
        if (!isDownloaded(infoUrl)) {
            // An existing folder is fine; a missing parent makes the text write fail below.
            ::mkdir(QFile::encodeName(location.toLocalFile()).constData(), 0777);
            writeInfo(infoUrl, getTextBundleJsonInfo());
        } else if (UserDefaultsManagement::useTextBundleMetaToStoreDates()) {
            writeInfo(infoUrl, getTextBundleJsonInfo());
        }
    }

    const QUrl destination = getContentFileURL().value_or(getContentSaveURL());
    try {
        // Text UTF-8 cannot carry must not replace the file with something else.
        if (!wrapper)
            throw UnencodableTextError();
        // A file the user protected keeps its text, although its folder would let a new one in.
        AtomicFile::checkReplaceable(destination.toLocalFile());
        AtomicFile::write(destination.toLocalFile(), *wrapper);
        applyAttributes(destination, attributes);
    } catch (const std::exception &error) {
        const QString description = describe(error);
        Log::system(QStringLiteral("Write error: ") + description);
        reportSaveOutcome(description);
        return false;
    }
    // An unlocked note's text is saved once its pack holds it.
    if (isUnlocked())
        queueReEncryption();
    else
        reportSaveOutcome(std::nullopt);
    return true;
}

void Note::reportSaveOutcome(const std::optional<QString> &error) {
    const std::lock_guard lock(writeLock());
    if (lastSaveError() == error)
        return;
    setLastSaveError(error);
    if (const std::shared_ptr<Note> self = weak_from_this().lock())
        Storage::shared().noteSaveOutcomeChanged(self);
}

bool Note::isFileReadOnly() const {
    const std::optional<QUrl> file = getContentFileURL();
    return file && !AtomicFile::isReplaceable(file->toLocalFile());
}

bool Note::writeCopy(const QString &path, QString *failure) const {
    const std::optional<QByteArray> bytes = unloadAttachmentsUtf8(content());
    try {
        if (!bytes)
            throw UnencodableTextError();
        AtomicFile::checkReplaceable(path);
        AtomicFile::write(path, *bytes);
        return true;
    } catch (const std::exception &error) {
        if (failure)
            *failure = describe(error);
        return false;
    }
}

QUrl Note::getContentSaveURL() const {
    const QUrl location = getURL();
    if (isTextBundle())
        return appendingPathComponent(location, QStringLiteral("text.") + getExtensionForContainer());
    return location;
}

NoteFileAttributes Note::getFileAttributes() const {
    NoteFileAttributes result{modifiedLocalAt(), creationDate(), std::nullopt};
    const QUrl source = getContentFileURL().value_or(url());
    const std::optional<FileAttributes> found = attributes(source);
    if (!found)
        return result;
    if (std::optional<QDateTime> created = fileCreationDate(source))
        result.creationDate = created;
    result.posixPermissions = found->posixPermissions;
    return result;
}

std::optional<QByteArray> Note::getFileWrapper(const AttributedString &attributedString, bool) const {
    StrictUtf8 bytes;
    bytes.append(attributedString.string());
    return bytes.take();
}
