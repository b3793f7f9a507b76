// Reading a note's text from its files and what is derived from it right away.
#include "core/Business/Note.h"

#include "core/Business/NoteAttachmentUse.h"
#include "core/CodeBlockDetector.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringTags.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/Extensions/StringDigests.h"
#include "core/Extensions/StringPredicates.h"
#include "core/Extensions/StringTrimming.h"
#include "core/Extensions/TextDecoding.h"
#include "core/Extensions/UrlPaths.h"
#include "core/NotesTextProcessor.h"
#include "core/UserDefaultsManagement.h"

#include <QFile>
#include <QHashFunctions>

namespace {

constexpr qint64 largeFileSize = 100'000;

// Links become attachments and task markers checkboxes, as the editor shows them.
AttributedString withAttachments(AttributedString text, const Note &note) {
    // Every link to an attachment begins with "![": most notes have none, and need no search.
    if (text.string().contains(QStringLiteral("![")))
        loadImagesAndFiles(text, attachmentContext(note));
    loadTasks(text);
    // Their replacements grow the buffer ahead; every note of the library keeps its text.
    text.squeeze();
    return text;
}

// With the size, what tells a file read again from the one read before.
std::uint64_t digestOf(const QByteArray &bytes) {
    return qHashBits(bytes.constData(), size_t(bytes.size()), 0x9E3779B97F4A7C15u);
}

QString fileNameOf(const QUrl &url) {
    QString name = lastPathComponentWithoutExtension(url);
    name.remove(u':');
    name.remove(u'/');
    return name;
}

} // namespace

std::optional<QByteArray> Note::getContentBytes() const {
    if (container() == NoteContainer::encryptedTextPack)
        return std::nullopt;
    const std::optional<QUrl> source = getContentFileURL();
    if (!source)
        return std::nullopt;
    QFile file(source->toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

std::optional<AttributedString> Note::getContent() const {
    const std::optional<QByteArray> bytes = getContentBytes();
    if (!bytes)
        return std::nullopt;
    const std::optional<QString> text = decodeText(*bytes);
    if (!text)
        return std::nullopt;
    return AttributedString(*text);
}

bool Note::hasLocalContent() const {
    if (!isDownloaded(getURL()))
        return false;
    if (!isTextBundle())
        return true;
    const std::optional<QUrl> contentFile = getContentFileURL();
    return contentFile && isDownloaded(*contentFile);
}

void Note::load(bool tags) {
    load(tags, false);
}

void Note::loadIfChanged(bool tags) {
    load(tags, true);
}

void Note::load(bool tags, bool unlessUnchanged) {
    const QUrl address = url();
    const std::optional<QByteArray> bytes = getContentBytes();
    if (!bytes)
        return;
    const bool withTags = tags && !isTrash();
    // Only a plain file, whose text owes nothing to other files: a bundle's text file may be
    // another one, an unlocked copy comes and goes with its pack, and images are looked up.
    const bool comparable = container() == NoteContainer::none && !isUnlocked() && !bytes->contains("![");
    const std::uint64_t digest = comparable ? digestOf(*bytes) : 0;
    if (unlessUnchanged && comparable) {
        const std::lock_guard lock(m_dataLock);
        const ReadStamp &last = m_readStamp;
        if (m_isLoaded && m_isParsed && last.size == bytes->size() && last.digest == digest &&
            last.textRevision == m_textRevision && last.tags == withTags)
            return;
    }
    const std::optional<QString> text = decodeText(*bytes);
    if (!text)
        return;
    setCacheHash(std::nullopt);
    const std::uint64_t revision = replaceContent(withAttachments(AttributedString(*text), *this));
    setIsParsed(false);
    // Every note is read more than once at start-up, on several threads: an equal value stays,
    // so that the first one's room is not left behind as a gap among what other notes keep.
    if (const QString name = fileNameOf(url()); name != fileName())
        setFileName(name);
    loadPreviewInfo();
    if (tags && !isTrash())
        loadTags();
    // While the text is at hand: a search keystroke then folds nothing.
    refreshFoldedSearchText();
    setIsLoaded(true);
    if (comparable) {
        const std::lock_guard lock(m_dataLock);
        // Changed or moved meanwhile: what this load read is not what the note holds.
        if (m_textRevision == revision && m_url == address)
            m_readStamp = {digest, bytes->size(), revision, withTags};
    }
    // Every note of the library is read at start: until one is edited, its text stays small.
    compactContent();
}

void Note::forceLoad(bool skipCreateDate, bool loadTags) {
    invalidateCache();
    load(loadTags);
    if (!skipCreateDate)
        loadCreationDate();
    loadModifiedLocalAt();
}

bool Note::reload() {
    const std::optional<QDateTime> modified = getFileModifiedDate();
    if (!modified || *modified == modifiedLocalAt())
        return false;
    if (const std::optional<AttributedString> text = getContent()) {
        setCacheHash(std::nullopt);
        setContent(withAttachments(*text, *this));
        cacheCodeBlocks();
        compactContent();
    }
    loadModifiedLocalAt();
    return true;
}

void Note::forceReload() {
    if (container() == NoteContainer::encryptedTextPack)
        return;
    if (const std::optional<AttributedString> text = getContent()) {
        setCacheHash(std::nullopt);
        setContent(withAttachments(*text, *this));
        compactContent();
    }
}

void Note::uiLoad() {
    const std::optional<qint64> size = fileSize(url().toLocalFile());
    if (!size || *size <= largeFileSize) {
        load(true);
        return;
    }
    setFileName(fileNameOf(url()));
    const auto [foundTitle, foundPreview] = readTitleAndPreview();
    if (foundTitle)
        setTitle(trimMDSyntax(*foundTitle));
    if (foundPreview)
        setPreview(trimMDSyntax(*foundPreview));
}

void Note::resetAttributesCache() {
    setCacheHash(std::nullopt);
}

void Note::cache(const std::function<void()> &beforeCommit) {
    if (m_cacheLock.exchange(true))
        return;
    struct Release {
        std::atomic<bool> &lock;
        ~Release() { lock.store(false); }
    } release{m_cacheLock};

    AttributedString styled = content();
    const quint64 hash = fnv1a(styled.string());
    NotesTextProcessor::highlight(styled);
    cacheCodeBlocks();
    if (beforeCommit)
        beforeCommit();

    // The same characters, not only the same hash: a collision must never cost typing.
    bool committed = false;
    modifyContent([&](AttributedString &text) {
        if (text.string() != styled.string())
            return;
        text = std::move(styled);
        committed = true;
    });
    if (committed)
        setCacheHash(hash);
}

void Note::cacheCodeBlocks() {
    const QList<TextRange> found = CodeBlockDetector::shared().findCodeBlocks(content());
    // Of the exact size: a list grown by appends keeps a spare tail for as long as the note.
    setCodeBlockRangesCache(QList<TextRange>(found.cbegin(), found.cend()));
}

bool Note::isInCodeBlockRange(TextRange range) const {
    const std::optional<QList<TextRange>> blocks = codeBlockRangesCache();
    return blocks && intersectsAny(range, *blocks);
}

void Note::loadTags() {
    if (UserDefaultsManagement::inlineTags())
        scanContentTags();
}

bool Note::isValid(const QString &tag) const {
    return isValidTag(tag);
}

bool Note::contains(const QStringList &terms) const {
    if (localizedStandardContains(name(), terms))
        return true;
    return localizedStandardContains(contentString(), terms);
}
