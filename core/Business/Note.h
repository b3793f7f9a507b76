#pragma once

#include "core/AttributedString.h"
#include "core/Business/NoteContainer.h"
#include "core/Business/NoteFileAttributes.h"
#include "core/Business/NoteKeyEpoch.h"
#include "core/Business/NoteMeta.h"
#include "core/Business/NotePreviewInfo.h"
#include "core/Business/NoteSearchRevision.h"
#include "core/Business/NoteType.h"
#include "core/Extensions/FoldedText.h"
#include "core/Extensions/Utf8Text.h"
#include "core/TextRange.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class Commit;
class CompactAttributedString;
class Operation;
class Project;
class TextUndoStack;
struct NoteSearchFields;
struct NoteSortKeys;
struct Revision;

// One note of the library: a flat text file, a TextBundle folder or an encrypted pack, with its
// folder, its loaded text, the data the lists show and the editor's view state for it.
// Notes are shared (registry, folder, editors, lists hold the same object) and compared by
// identity only. Loading threads, the writers and the main thread read and set the same note, so
// every field is guarded: any accessor may be called from any thread. `writeLock` is held around
// every write of the files and every change of their place (move, rename, removal), so a write
// never sees the note half moved.
class Note : public std::enable_shared_from_this<Note> {
public:
    // A note for a file that does not exist yet, in `project` or else the library's default
    // folder: a free file name in that folder for `name` (the naming setting's name when empty)
    // with the note extension, or "textbundle" for any container but none. `type` is ignored;
    // `cont` defaults to the container setting. Throws std::invalid_argument when there is
    // neither a folder nor a default folder.
    explicit Note(const QString &name, std::shared_ptr<Project> project = nullptr,
                  std::optional<NoteType> type = std::nullopt, std::optional<NoteContainer> cont = std::nullopt);
    // A note for an existing file or bundle; dates default to the moment of construction.
    Note(const QUrl &url, std::shared_ptr<Project> with, std::optional<QDateTime> modified = std::nullopt,
         std::optional<QDateTime> created = std::nullopt);
    // A note from its folder's notes cache.
    Note(const NoteMeta &meta, std::shared_ptr<Project> project);

    ~Note();
    Note(const Note &) = delete;
    Note &operator=(const Note &) = delete;

    // --- Fields ---
    QString title() const { return guarded(m_title); }
    void setTitle(const QString &value) {
        QString next(value);
        {
            const std::lock_guard lock(m_dataLock);
            // Most titles are the file's name: one buffer for both.
            if (next == m_fileName)
                next = m_fileName;
            using std::swap;
            swap(m_title, next);
        }
        orderFieldsChanged();
    }
    std::shared_ptr<Project> project() const { return guarded(m_project); }
    void setProject(std::shared_ptr<Project> value);
    NoteContainer container() const { return guarded(m_container); }
    void setContainer(NoteContainer value) {
        assign(m_container, value);
        orderFieldsChanged();
    }
    NoteType type() const { return guarded(m_type); }
    void setType(NoteType value) { assign(m_type, value); }
    QUrl url() const { return guarded(m_url); }
    void setUrl(const QUrl &value) {
        QUrl next(value);
        {
            const std::lock_guard lock(m_dataLock);
            using std::swap;
            swap(m_url, next);
            // What a load read at the old address tells nothing of the new one.
            m_readStamp = {};
        }
        bumpNoteKeyEpoch();
    }

    AttributedString content() const;
    // The text alone: shares the buffer, so hot paths copy nothing (a compact text is decoded).
    QString contentString() const;
    qsizetype contentLength() const;
    // Whether the text holds a task's checkbox.
    bool hasTodoAttribute() const;
    // Keeps a text read from the files compact (UTF-8, its runs over shared attribute sets)
    // until content() or an edit asks for it whole; contentString() and the search read it as it
    // is. Not for an encrypted note, a styled copy or a text over `compactedUpTo` characters.
    static constexpr qsizetype compactedUpTo = 256 * 1024;
    void compactContent();
    bool isContentCompact() const;
    // What the filter (`fields`) and the list's order (`sortKeys`) read, either of them, under one
    // lock: the search index copies both for thousands of notes in one keystroke. Of the name
    // and the text, the case- and accent-folded ones when they were made from the current ones
    // (folded true, text empty), else the name and the text themselves (foldedText empty). A
    // search never folds: the loading threads and the writer do (refreshFoldedSearchText).
    void copySearchFields(NoteSearchFields *fields, NoteSortKeys *sortKeys) const;
    // Folds the current name and text for the search unless that is done already; the fold runs
    // outside the lock, and a change made meanwhile keeps the older fold out. A text of more than
    // `inlineFoldLimit` characters is folded in parts, asking `carryOn` between them; without
    // one it is left to whoever folds with one (the search index's background fold). True when
    // the fold is current.
    static constexpr qsizetype inlineFoldLimit = 1'000'000;
    bool refreshFoldedSearchText(const std::function<bool()> &carryOn = {});
    // Taken anew after every change of the text, name, tags or folder, and of what the list's
    // order reads (title, file name, dates, pin, locked pack); read it before those.
    std::uint64_t searchRevision() const { return m_searchRevision.load(std::memory_order_acquire); }
    void setContent(const AttributedString &value);
    // Gives the text a buffer no other copy shares, made outside the lock: a text kept from the
    // editor at a save would make the editor's next key copy its whole text.
    void unshareContent();
    // Edits the text in place under the content lock; `edit` must not call back into the note.
    void modifyContent(const std::function<void(AttributedString &)> &edit);

    std::optional<QDateTime> creationDate() const { return guarded(m_creationDate); }
    void setCreationDate(const std::optional<QDateTime> &value) {
        assign(m_creationDate, value);
        orderFieldsChanged();
    }

    QStringList tags() const;
    void setTags(const QStringList &value);
    void modifyTags(const std::function<void(QStringList &)> &edit);

    std::optional<QString> originalExtension() const { return guardedSeldom(&SeldomFields::originalExtension); }
    void setOriginalExtension(const std::optional<QString> &value) {
        assignSeldom(&SeldomFields::originalExtension, value);
    }
    bool isBlocked() const { return m_isBlocked.load(); }
    void setIsBlocked(bool value) { m_isBlocked.store(value); }
    QString name() const { return guarded(m_name); }
    void setName(const QString &value) {
        assign(m_name, value);
        bumpNoteKeyEpoch();
        searchFieldsChanged();
    }
    QString fileName() const { return guarded(m_fileName); }
    void setFileName(const QString &value) {
        assign(m_fileName, value);
        orderFieldsChanged();
    }
    QString preview() const { return guarded(m_preview).toString(); }
    void setPreview(const QString &value) { assign(m_preview, Utf8Text(value)); }
    bool isPinned() const { return m_isPinned.load(); }
    void setIsPinned(bool value) {
        if (m_isPinned.exchange(value) != value)
            orderFieldsChanged();
    }
    QDateTime modifiedLocalAt() const { return guarded(m_modifiedLocalAt); }
    void setModifiedLocalAt(const QDateTime &value) {
        assign(m_modifiedLocalAt, value);
        orderFieldsChanged();
    }
    std::optional<QList<QUrl>> imageUrl() const { return guarded(m_imageUrl); }
    void setImageUrl(const std::optional<QList<QUrl>> &value) { assign(m_imageUrl, value); }
    std::optional<QList<QUrl>> attachments() const { return guardedSeldom(&SeldomFields::attachments); }
    void setAttachments(const std::optional<QList<QUrl>> &value) { assignSeldom(&SeldomFields::attachments, value); }
    bool isParsed() const { return guarded(m_isParsed); }
    void setIsParsed(bool value) { assign(m_isParsed, value); }
    std::optional<QUrl> decryptedTemporarySrc() const { return guardedSeldom(&SeldomFields::decryptedTemporarySrc); }
    void setDecryptedTemporarySrc(const std::optional<QUrl> &value) {
        assignSeldom(&SeldomFields::decryptedTemporarySrc, value);
        orderFieldsChanged();
    }
    // Recursive: a write may call another write of the same note on the same thread.
    std::recursive_mutex &writeLock() const { return m_writeLock; }
    // The system's reason why the note's text did not reach its file (for an unlocked note, its
    // pack): set by a failed write, kept until a write succeeds.
    std::optional<QString> lastSaveError() const { return guardedSeldom(&SeldomFields::lastSaveError); }
    void setLastSaveError(const std::optional<QString> &value) { assignSeldom(&SeldomFields::lastSaveError, value); }
    bool isLoaded() const { return guarded(m_isLoaded); }
    void setIsLoaded(bool value) { assign(m_isLoaded, value); }
    bool isLoadedFromCache() const { return guarded(m_isLoadedFromCache); }
    void setIsLoadedFromCache(bool value) { assign(m_isLoadedFromCache, value); }
    // What the note list measures a row by, read under one lock: it asks for every row of the
    // list at each rebuild.
    struct RowFacts {
        // Loaded (from the file or the cache) and parsed: the row's list data is there.
        bool hasListData = false;
        bool hasImages = false;
    };
    RowFacts rowFacts() const {
        const std::lock_guard lock(m_dataLock);
        return {(m_isLoaded || m_isLoadedFromCache) && m_isParsed, m_imageUrl && !m_imageUrl->isEmpty()};
    }
    // Asks the processor to bring in what rowFacts() reads, without waiting: a list measuring
    // thousands of rows in order reads notes from all over the heap, each a wait for memory.
    void prefetchRowFacts() const {
        __builtin_prefetch(&m_dataLock);
        __builtin_prefetch(&m_imageUrl);
        __builtin_prefetch(&m_isParsed);
    }
    std::optional<QString> password() const { return guardedSeldom(&SeldomFields::password); }
    void setPassword(const std::optional<QString> &value) { assignSeldom(&SeldomFields::password, value); }
    bool cacheLock() const { return m_cacheLock.load(); }
    void setCacheLock(bool value) { m_cacheLock.store(value); }
    std::optional<std::uint64_t> cacheHash() const { return guardedSeldom(&SeldomFields::cacheHash); }
    void setCacheHash(const std::optional<std::uint64_t> &value) { assignSeldom(&SeldomFields::cacheHash, value); }
    std::optional<QString> uploadPath() const { return guardedSeldom(&SeldomFields::uploadPath); }
    void setUploadPath(const std::optional<QString> &value) { assignSeldom(&SeldomFields::uploadPath, value); }
    std::optional<QString> apiId() const { return guardedSeldom(&SeldomFields::apiId); }
    void setApiId(const std::optional<QString> &value) { assignSeldom(&SeldomFields::apiId, value); }
    bool previewState() const { return guardedSeldom(&SeldomFields::previewState); }
    void setPreviewState(bool value) { assignSeldom(&SeldomFields::previewState, value); }
    QPointF contentOffsetWeb() const { return guardedSeldom(&SeldomFields::contentOffsetWeb); }
    void setContentOffsetWeb(const QPointF &value) { assignSeldom(&SeldomFields::contentOffsetWeb, value); }
    std::optional<int> scrollPosition() const { return guardedSeldom(&SeldomFields::scrollPosition); }
    void setScrollPosition(const std::optional<int> &value) { assignSeldom(&SeldomFields::scrollPosition, value); }
    std::optional<double> scrollOffset() const { return guardedSeldom(&SeldomFields::scrollOffset); }
    void setScrollOffset(const std::optional<double> &value) { assignSeldom(&SeldomFields::scrollOffset, value); }
    std::optional<QList<TextRange>> codeBlockRangesCache() const { return guarded(m_codeBlockRangesCache); }
    void setCodeBlockRangesCache(const std::optional<QList<TextRange>> &value) { assign(m_codeBlockRangesCache, value); }
    // The note's own undo history, kept across the editors and loads that show it. Made on
    // first use; main thread only.
    TextUndoStack &undoManager();

    // --- Identity and the cache record ---
    // The two paths are equal as text; nothing is resolved.
    bool isEqualURL(const QUrl &url) const;
    // Of an encrypted note the record carries no title, preview, tags, images or attachments.
    NoteMeta getMeta() const;
    bool isValidForCaching() const;

    // --- Containers and the TextBundle format ---
    // Re-derives container, type, name, file name, title and (with the TextBundle dates setting)
    // the dates from `url` and a bundle's "info.json"; with `loadProject` then finds the folder.
    void parseURL(bool loadProject);
    // The text of "info.json" for this note.
    QString getTextBundleJsonInfo() const;
    // Type and container from the "info.json" at getURL(); false (and nothing changed) when it
    // cannot be read.
    bool loadTextBundle();
    // The existing file that holds the text: the flat file, or the bundle's "text." file.
    std::optional<QUrl> getContentFileURL() const;
    // Something exists at the URL (a final symbolic link is not followed); there are no cloud
    // placeholders here.
    static bool isDownloaded(const QUrl &url);

    bool isTextBundle() const;
    bool isFullLoadedTextBundle() const;
    QString getExtensionForContainer() const;
    bool isMarkdown() const { return true; }
    bool isUnlocked() const;
    bool isEncrypted() const;
    bool isEncryptedAndLocked() const;

    // --- Location ---
    // Where the text is read and written now: the unlocked copy of an encrypted note, else url.
    QUrl getURL() const;
    // Takes the folder the registry has for `url`; keeps the current one when it has none.
    void loadProject();
    void overwrite(const QUrl &url);
    QString getRelatedPath() const;
    bool isTrash() const;

    // --- View state ---
    // The saved caret position kept in the file's extended attribute; absent when unreadable.
    std::optional<qint64> getCursorPosition() const;
    void setSelectedRange(const std::optional<TextRange> &range) { assignSeldom(&SeldomFields::selectedRange, range); }
    std::optional<TextRange> getSelectedRange() const { return guardedSeldom(&SeldomFields::selectedRange); }
    void setContentOffset(const QPointF &contentOffset) { assignSeldom(&SeldomFields::contentOffset, contentOffset); }
    QPointF getContentOffset() const { return guardedSeldom(&SeldomFields::contentOffset); }
    void loadPreviewState();
    void addPin(bool cloudSave);
    void removePin(bool cloudSave);
    void togglePin();
    bool showIconInList() const;
    bool isPublished() const;
    // The file name in Latin letters without diacritics, blanks as "_", for web paths.
    QString getLatinName() const;
    void append(const AttributedString &string);
    // Stores the image as an attachment and appends its Markdown link; nothing is saved.
    void append(const QByteArray &image, const std::optional<QUrl> &url);

    // --- Reading the text ---
    // The text file's contents as plain text (UTF-8, else the detected encoding); absent for an
    // encrypted pack, a missing text file or bytes no encoding reads.
    std::optional<AttributedString> getContent() const;
    bool hasLocalContent() const;
    // Reads the text with attachments and checkboxes, then title, preview and images; with
    // `tags` also the tags (never in the trash). Nothing changes when the text is unreadable.
    void load(bool tags);
    // As load(), unless the file holds the very bytes the last load read and the text, the
    // note's address and the tags' rule are as that load left them: the start-up stages read
    // every note again to catch edits made meanwhile, and a note found unchanged stays as it is.
    void loadIfChanged(bool tags);
    void forceLoad(bool skipCreateDate, bool loadTags);
    // Reads the text again when the file's modification date differs from modifiedLocalAt.
    bool reload();
    void forceReload();
    // Loads files up to 100,000 bytes; of larger ones only title and preview are read.
    void uiLoad();
    void resetAttributesCache();
    // Styles a copy of the text and keeps it as the content, with its hash, unless the text
    // changed meanwhile. Safe off the main thread while the note is typed into; a call made
    // while another builds returns at once. `beforeCommit` runs between styling and commit.
    void cache(const std::function<void()> &beforeCommit = {});
    void cacheCodeBlocks();
    // Overlaps a cached code block by at least one unit.
    bool isInCodeBlockRange(TextRange range) const;
    void loadTags();
    bool isValid(const QString &tag) const;
    // The name or the text contains a term, ignoring case and diacritics.
    bool contains(const QStringList &terms) const;

    // --- Title and preview ---
    void loadPreviewInfo();
    // Title, preview and images read afresh from the loaded text; the note is not changed, so a
    // worker may compute them while the list shows the old ones.
    NotePreviewInfo readPreviewInfo() const;
    // Sets them all and marks the note parsed.
    void setPreviewInfo(const NotePreviewInfo &info);
    // The front matter's title and preview, when it has a title.
    bool parseYAMLBlock();
    std::optional<std::pair<QString, QString>> loadYaml(const QStringList &components) const;
    QStringList getNonEmptyLines() const;
    // Of the given text, or of the note's text when none is given.
    QString getPreviewLabel(const std::optional<QString> &with = std::nullopt) const;
    void invalidateCache();
    std::optional<QString> getTitle() const;
    QString getName() const;
    QString getShortTitle() const;
    QString getTitleWithoutLabel() const;
    // Image and video attachments of the loaded text, in text order.
    QList<QUrl> getImagesFromContent() const;

    // --- Rendering ---
    // Plain Markdown for the renderer: app links for tags and wiki links, the front matter as
    // a header, rule lines as "<hr>".
    QString getPrettifiedContent() const;
    // The same made from a text taken from the note before and unloaded (`unloadAttachments`),
    // on any thread: `protectBlocks` is whether the note had its code blocks found then, and
    // `inlineTags` that setting.
    static QString prettifiedContent(AttributedString unloaded, bool protectBlocks, bool inlineTags);
    static QString cleanMetaData(const QString &content);

    // --- Dates ---
    std::optional<QDateTime> getFileModifiedDate() const;
    // A file without a creation date answers its modification date.
    std::optional<QDateTime> getFileCreationDate() const;
    void loadModifiedLocalAt();
    void loadCreationDate();
    // These two also write the date to the note's files; the field setter above does not.
    // Only the form "yyyy-MM-dd HH:mm:ss" is accepted.
    [[nodiscard]] bool setCreationDate(const QString &string);
    [[nodiscard]] bool setCreationDateDate(const QDateTime &date);
    static std::optional<qint64> fileSize(const QString &atPath);
    QString getDateForLabel() const;
    std::optional<QString> getCreationDateForLabel() const;
    static bool isOlderThan30Seconds(const std::optional<QDateTime> &from);

    // --- Tags ---
    // Replaces `tags` with those found in the text; answers (added, removed).
    std::pair<QStringList, QStringList> scanContentTags();
    // Appends "#tag" to the text, saves and registers the note; `tags` follows at the next scan.
    void addTag(const QString &tag);

    // --- Saving ---
    QString getFileName() const { return guarded(m_fileName); }
    // Makes a copy of `attributed` the note's text and queues its write on the library's plain
    // writer, returning at once; a locked encrypted note is never written. The note is blocked until its last queued
    // write has ended and settled. A newer save of the same note replaces its waiting write;
    // waiting writes of other notes are kept.
    void saveAttributed(const AttributedString &attributed);
    // Blocks until the note's queued write has ended; never call it on the library's writer.
    void waitForPendingWrite();
    // Writes `content` now, as Markdown, under the write lock; on success the note is registered.
    void saveContent(const AttributedString &content);
    // Writes the current text as Markdown; true when written.
    bool save();
    // Stores an attachment's bytes in the note's attachment folder under a free name; answers
    // the folder-relative link ("i/…", "files/…" or "assets/…") and the file's URL.
    std::optional<std::pair<QString, QUrl>> save(const QByteArray &data, const std::optional<QString> &preferredName);
    // The same for a file copied in pieces from `source`, so it may run off the main thread.
    std::optional<std::pair<QString, QUrl>> saveCopy(const QString &source, const std::optional<QString> &preferredName) const;
    // Writes the current text as it is, attachments and checkboxes included.
    bool saveSimple();
    // The note's text file exists and may not be replaced (0444, another user's, a read-only
    // mount): the note is shown but not typed into, and no write replaces the file.
    bool isFileReadOnly() const;
    // The current text as its file would hold it, written to `path` (created or replaced), for a
    // copy elsewhere when the note's own file cannot be written. `failure` gets the system's reason.
    bool writeCopy(const QString &path, QString *failure = nullptr) const;
    // Renames the tag "#name" and the tags below it where the text counts them as tags (not in
    // code), then saves; the empty text removes each such mark whole. An unloaded note is read
    // first. A note whose text stays the same is not written; true when it changed.
    bool replace(const QString &tag, const QString &with);
    bool deleteTag(const QString &tag);
    // What a write sets on the text file: the last edit as modification date, and the existing
    // file's creation date and permission bits (else the note's creation date).
    NoteFileAttributes getFileAttributes() const;
    // The text as UTF-8; absent when it holds what UTF-8 cannot carry (a lone surrogate).
    std::optional<QByteArray> getFileWrapper(const AttributedString &attributedString, bool forcePlain = false) const;

    // --- Moving, renaming and removing the files ---
    // Never replaces an existing file: when one is at `to` (and `forceRewrite` is false) the note
    // goes under a free name made from its title in `project` (else the folder the registry has
    // for `to`); with `forceRewrite` such a move fails, unless the file there is the note's own
    // (a change of case on a case-insensitive file system). `failure` gets the system's reason.
    bool move(const QUrl &to, std::shared_ptr<Project> project = nullptr, bool forceRewrite = false,
              QString *failure = nullptr);
    // The same folder and extension under `name` (":" and "/" removed).
    QUrl getNewURL(const QString &name) const;
    // Renames to `to` or, when taken, a numbered name ("Notes 1", "Plan 2025").
    void rename(const QString &to);
    // The file name automatic renaming wants now; absent when it is off or nothing would change.
    std::optional<QString> getAutoRenameTitle();
    // A free name for a copy: "Ideas Copy", "Ideas Copy 2" and so on.
    QString getDupeName() const;
    // Into the library's trash (the system Trash without one), or deleted for good when the
    // note is in the trash already or `completely` is set. Answers [new URL, old URL] after a
    // move; absent otherwise.
    std::optional<QList<QUrl>> removeFile(bool completely);
    void remove();
    bool isEmpty() const;

    // --- Converting between containers ---
    // To a TextBundle with `textBundleV2`, else from a TextBundle to a flat file.
    void convertContainer(NoteContainer to);
    // A TextBundle copy of the note in the temporary folder, its attachments copied into
    // "assets"; the note itself is not changed. Absent when it could not be written.
    std::optional<QUrl> convertFlatToTextBundle();

    // --- Encryption ---
    // Makes a plain note a locked pack "<name>.etp" (a free name) in its folder; an unlocked note
    // is locked instead, a locked pack stays as it is (false). The pack is written under a hidden
    // name, opened again and listed, and renamed into place before the note's own files go; on a
    // failure the note and its files stay as they were, and `failure` gets the reason. The
    // folder's cache file drops the note's title and preview at once.
    bool encrypt(const QString &password, QString *failure = nullptr);
    // Opens the pack into a fresh private temporary folder and reads the note from there; the
    // pack is not changed. A failure removes what it made; a second unlock replaces the first
    // copy only once the new one is ready.
    bool unLock(const QString &password);
    void encryptAndUnlock(const QString &password);
    // Waits for the note's queued writes and re-encryption, then throws the unlocked copy away.
    // Refuses (false, `failure` set) while the pack still lacks the copy's last edit and cannot
    // be written.
    bool lock(QString *failure = nullptr);
    // The locked pack becomes a plain TextBundle under a free name in its folder.
    bool unEncrypt(const QString &password);
    // The unlocked copy becomes a plain TextBundle under a free name in the note's folder.
    bool unEncryptUnlocked();
    // "<name>.textpack" in a new private temporary folder, which the caller removes; absent when
    // no such folder can be made.
    std::optional<QUrl> getTempTextPackURL() const;
    // Forgets everything read from the text.
    void cleanOut();

    // --- Attachments ---
    // "i/" for no URL or an image by extension, else "files/".
    QString getAttachPrefix(const std::optional<QUrl> &url = std::nullopt) const;
    // Where pasted bytes go: a TextBundle's "assets", else the folder's "i" or (for bytes of
    // no image kind) "files".
    QUrl getAttachDirectory(const QByteArray &data) const;
    // A name free in `dst`: the plain preferred name, or a lower-case UUID keeping its extension.
    QString getFileName(const QUrl &dst, const std::optional<QString> &preferredName = std::nullopt) const;
    // One attachment copied or moved into another folder, links in the text rewritten; not saved.
    void move(const QUrl &from, const QString &imagePath, const std::shared_ptr<Project> &to, bool copy);
    // A flat note's attachments follow it to `to`: copied while another note of the old folder
    // still shows them, moved otherwise; then the note is saved. `from` is the folder the note
    // left when its file has moved already (its own folder when null).
    void moveImages(const std::shared_ptr<Project> &to, const std::shared_ptr<Project> &from = nullptr);
    // A link target as written made into a URL: web addresses as they are, the rest against the
    // bundle or the folder. Absent for the empty name.
    std::optional<QUrl> getAttachmentFileUrl(const QString &name) const;
    std::optional<QUrl> getCacheForPreviewImage(const QUrl &url) const;
    void removeCacheForPreviewImages();

    // --- Git history ---
    // The folder whose repository holds the note: its own folder's, or the nearest one above.
    std::shared_ptr<Project> getGitProject() const;
    bool hasGitRepository() const;
    // The note's path below its git folder (both made canonical first), as the file is spelled;
    // none without a git folder, or when the note does not lie below it.
    std::optional<QString> getGitPathPrefix() const;
    // The path the commits know the note by, composed (NFC); with `history`, a TextBundle is its
    // text file. None when the note has no path in its repository.
    std::optional<QString> getGitPath(bool history) const;
    // The commits that changed the note, newest first; empty without a git folder, before the
    // folder's history was cached, or when no history can be had.
    std::vector<Commit> getCommits() const;
    // Puts the note's file (a TextBundle's whole folder) and its index entry back as the commit
    // has them; nothing else changes. A commit without the note changes nothing. Failures are logged.
    void checkout(const Commit &commit) const;
    // The git folder's revision: commit, pull and push. Throws.
    void saveRevision();
    std::vector<Revision> listRevisions() const;
    // Checks the revision out, then reads the note anew.
    void restore(const Revision &revision);
    // The folder of the note's revisions of the older kind; none without a history folder.
    std::optional<QUrl> getRepositoryUrl() const;
    void dropRevisions() const;
    // The older kind of revisions follows a note file that moves from `src` to `dst`.
    void moveHistory(const QUrl &src, const QUrl &dst) const;

private:
    // The bytes of the file that holds the text; absent as for getContent().
    std::optional<QByteArray> getContentBytes() const;
    void load(bool tags, bool unlessUnchanged);
    // setContent(); answers the text revision it left.
    std::uint64_t replaceContent(const AttributedString &value);
    // Creates a new file in `folder` under a free name through `create`; the link and the URL.
    std::optional<std::pair<QString, QUrl>> storeNewAttachment(
        const QUrl &folder, const std::optional<QString> &preferredName,
        const std::function<bool(const QString &path, QString &error)> &create) const;
    // Packs the unlocked copy into the pack again, with the note's own password only.
    void writeEncrypted();
    // Queued after every write of an unlocked note; replaces the note's waiting re-encryption.
    void queueReEncryption();
    void removeTempContainer();
    // Until this note's queued write (if any) and the ciphertext writer are done.
    void waitForPendingWrites() const;

    void loadTitle();
    std::optional<std::pair<QString, QString>> yamlTitleAndPreview() const;
    // The file moved or copied into the target folder's "i/" or "files/", with its new link path.
    std::optional<std::pair<QUrl, QString>> transferAttachment(const QUrl &from, const std::shared_ptr<Project> &to,
                                                               bool copy);
    std::pair<std::optional<QString>, std::optional<QString>> readTitleAndPreview() const;

    QString m_title;
    std::shared_ptr<Project> m_project;
    QUrl m_url;
    // A read of a compact text keeps it expanded, so that every copy shares its attachments.
    mutable AttributedString m_content;
    // When set, the text is this and m_content is empty.
    mutable std::shared_ptr<const CompactAttributedString> m_compactContent;
    // Taken anew on every change of the content, and of its text alone.
    std::uint64_t m_contentRevision = 0;
    std::uint64_t m_textRevision = 0;
    // What the last whole load read at the note's address, and the text it left: a file read
    // again with the same size and digest while these still hold needs no load (loadIfChanged).
    // Kept in place, a few words; a new address drops it.
    struct ReadStamp {
        std::uint64_t digest = 0;
        qsizetype size = -1;
        std::uint64_t textRevision = 0;
        bool tags = false;
    };
    ReadStamp m_readStamp;
    std::optional<QDateTime> m_creationDate;
    QStringList m_tags;
    QString m_name;
    QString m_fileName;
    // Kept in UTF-8: every note has one, and only the rows being shown read it.
    Utf8Text m_preview;
    QDateTime m_modifiedLocalAt;
    std::optional<QList<QUrl>> m_imageUrl;
    mutable std::recursive_mutex m_writeLock;
    std::optional<QList<TextRange>> m_codeBlockRangesCache;
    std::unique_ptr<TextUndoStack> m_undoManager;
    NoteContainer m_container = NoteContainer::none;
    NoteType m_type = NoteType::Markdown;
    std::atomic<bool> m_isBlocked = false;
    // Read for every row of every sort: a flag of its own rather than the data lock.
    std::atomic<bool> m_isPinned = false;
    std::atomic<bool> m_cacheLock = false;
    bool m_isParsed = false;
    bool m_isLoaded = false;
    bool m_isLoadedFromCache = false;
    // The unlocked copy holds text the pack does not have yet; under writeLock.
    bool m_packOutdated = false;
    // Deleted for good (under writeLock): its waiting writes are dropped and no write runs again.
    bool m_removed = false;

    // What most notes of a library never set, apart: made when a field first takes other than
    // its default value and kept until the note goes, so a reference to it stays good.
    struct SeldomFields {
        std::optional<QList<QUrl>> attachments;
        // Of the styled copy kept as the content (cache()).
        std::optional<std::uint64_t> cacheHash;
        std::optional<QString> originalExtension;
        std::optional<QUrl> decryptedTemporarySrc;
        std::optional<QString> lastSaveError;
        std::optional<QString> password;
        std::optional<QString> uploadPath;
        std::optional<QString> apiId;
        std::optional<TextRange> selectedRange;
        QPointF contentOffset;
        QPointF contentOffsetWeb;
        std::optional<int> scrollPosition;
        std::optional<double> scrollOffset;
        bool previewState = false;
        // The write this note still has waiting or running on the plain writer.
        std::mutex pendingWriteLock;
        std::shared_ptr<Operation> pendingWrite;
        // The re-encryption this note still has waiting on the ciphertext writer.
        std::mutex pendingEncryptionLock;
        std::shared_ptr<Operation> pendingEncryption;
    };
    // The pointer is under m_dataLock, and so are the fields but the pending operations.
    std::unique_ptr<SeldomFields> m_seldom;

    // Guards every field above but the atomics, the write lock and what it guards. Held briefly: nothing that
    // takes another lock (the write lock, the registry's) runs while it is held.
    mutable std::mutex m_dataLock;
    template <typename T>
    T guarded(const T &field) const {
        const std::lock_guard lock(m_dataLock);
        return field;
    }
    // The new value is made and the old one freed outside the lock; inside, the two swap.
    template <typename T, typename V>
    void assign(T &field, V &&value) {
        T next(std::forward<V>(value));
        const std::lock_guard lock(m_dataLock);
        using std::swap;
        swap(field, next);
    }
    template <typename T>
    T guardedSeldom(T SeldomFields::*field) const {
        const std::lock_guard lock(m_dataLock);
        return m_seldom ? (*m_seldom).*field : T();
    }
    template <typename T>
    static bool isUnset(const std::optional<T> &value) {
        return !value;
    }
    static bool isUnset(bool value) { return !value; }
    static bool isUnset(const QPointF &) { return false; }
    // As assign(); the default value of a field that was never set changes nothing.
    template <typename T, typename V>
    void assignSeldom(T SeldomFields::*field, V &&value) {
        T next(std::forward<V>(value));
        const std::lock_guard lock(m_dataLock);
        if (!m_seldom && isUnset(next))
            return;
        using std::swap;
        swap(seldomLocked().*field, next);
    }
    // Made on first use; under m_dataLock.
    SeldomFields &seldomLocked();
    const std::optional<QUrl> &decryptedTemporarySrcLocked() const;
    // Made on first use; for the pending operations, whose locks are their own.
    SeldomFields &seldom();
    QString contentStringLocked() const;
    // Folded copies for the search filter, the name's buffer and the text's revision they were
    // made from (under m_dataLock).
    bool isFoldedLocked() const;
    QString m_foldedName, m_foldedFromName;
    std::optional<std::uint64_t> m_foldedTextRevision;
    FoldedText m_foldedText;
    std::atomic<std::uint64_t> m_searchRevision{nextNoteSearchRevision()};
    // After the new value is in place, so a reader that sees the revision sees the value.
    void searchFieldsChanged() {
        m_searchRevision.store(nextNoteSearchRevision(), std::memory_order_release);
        countNoteSearchChange();
    }
    void orderFieldsChanged() {
        m_searchRevision.store(nextNoteSearchRevision(), std::memory_order_release);
        countNoteOrderChange();
    }

    // --- Saving and converting ---
    bool write(const AttributedString &attributedString);
    // Writes the file's bytes made already; none stands for a text UTF-8 cannot carry.
    bool writeWrapper(const std::optional<QByteArray> &wrapper);
    // Sets lastSaveError; when it changed, the library hears of it.
    void reportSaveOutcome(const std::optional<QString> &error);
    QUrl getContentSaveURL() const;
    void convertTextBundleToFlat(const QString &name);
    // Answers whether the file went into the bundle.
    bool moveFilesFlatToAssets(QString &attributedString, const QUrl &from, const QString &imagePath, const QUrl &to);
    // Answers whether the bundle may go: the flat file holds the text and no attachment is left.
    bool moveFilesAssetsToFlat(const QUrl &src, const std::shared_ptr<Project> &project);
    void dropPendingWrites();
};
