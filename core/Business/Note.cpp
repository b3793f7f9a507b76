#include "core/Business/Note.h"

#include "core/Business/NameHelper.h"
#include "core/Business/NoteSearchFields.h"
#include "core/Business/NoteSortKeys.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/CompactAttributedString.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/HasTodoAttribute.h"
#include "core/Extensions/SearchFolding.h"
#include "core/Extensions/UrlPaths.h"
#include "core/QuietRelease.h"
#include "core/TextUndoStack.h"
#include "core/UserDefaultsManagement.h"

#include <QCoreApplication>
#include <QThread>

#include <stdexcept>

namespace {

std::shared_ptr<Project> folderOrDefault(std::shared_ptr<Project> project) {
    if (!project)
        project = Storage::shared().getDefault();
    if (!project)
        throw std::invalid_argument("A new note needs a folder, and the library has no default folder.");
    return project;
}

std::shared_ptr<Project> requiredFolder(std::shared_ptr<Project> project) {
    if (!project)
        throw std::invalid_argument("A note needs the folder that holds it.");
    return project;
}

// A long text that goes is freed off the main thread at a pause: the first key typed into a note
// just opened would otherwise wait while every run of the text read from its file is taken apart.
constexpr qsizetype freedOnAPoolThreadFrom = 64 * 1024;

void freeOnAPoolThread(AttributedString &&text, std::shared_ptr<const CompactAttributedString> &&compact) {
    QuietRelease::release(std::make_shared<AttributedString>(std::move(text)));
    QuietRelease::release(std::move(compact));
}

// The same moment in UTC: the lists sort by dates, and a local time costs a time-zone lookup
// each time its moment is read. Dates from the file system already are UTC.
QDateTime inUtc(const QDateTime &date) {
    return date.isValid() && date.timeSpec() != Qt::UTC ? date.toUTC() : date;
}

} // namespace

Note::Note(const QString &name, std::shared_ptr<Project> project, std::optional<NoteType>,
           std::optional<NoteContainer> cont)
    : m_project(folderOrDefault(std::move(project))), m_creationDate(QDateTime::currentDateTimeUtc()),
      m_modifiedLocalAt(QDateTime::currentDateTimeUtc()) {
    m_name = name;
    m_container = cont.value_or(UserDefaultsManagement::fileContainer());
    const QString ext = m_container == NoteContainer::none ? UserDefaultsManagement::noteExtension()
                                                           : QStringLiteral("textbundle");
    m_url = NameHelper::getUniqueFileName(name, 1, *m_project, ext);
    parseURL(true);
}

Note::Note(const QUrl &url, std::shared_ptr<Project> with, std::optional<QDateTime> modified,
           std::optional<QDateTime> created)
    : m_project(requiredFolder(std::move(with))), m_url(standardized(url)),
      m_creationDate(inUtc(created.value_or(QDateTime::currentDateTimeUtc()))),
      m_modifiedLocalAt(inUtc(modified.value_or(QDateTime::currentDateTimeUtc()))) {
    parseURL(false);
}

Note::~Note() {
    // The last owner may let go on a worker; the history belongs to the main thread.
    if (m_undoManager && m_undoManager->thread() != QThread::currentThread())
        m_undoManager.release()->deleteLater();
}

Note::SeldomFields &Note::seldomLocked() {
    if (!m_seldom)
        m_seldom = std::make_unique<SeldomFields>();
    return *m_seldom;
}

Note::SeldomFields &Note::seldom() {
    const std::lock_guard lock(m_dataLock);
    return seldomLocked();
}

const std::optional<QUrl> &Note::decryptedTemporarySrcLocked() const {
    static const std::optional<QUrl> none;
    return m_seldom ? m_seldom->decryptedTemporarySrc : none;
}

TextUndoStack &Note::undoManager() {
    if (!m_undoManager) {
        m_undoManager = std::make_unique<TextUndoStack>();
        if (const QCoreApplication *app = QCoreApplication::instance())
            m_undoManager->moveToThread(app->thread());
    }
    return *m_undoManager;
}

Note::Note(const NoteMeta &meta, std::shared_ptr<Project> project)
    : m_title(meta.title), m_project(requiredFolder(std::move(project))), m_url(meta.url),
      m_creationDate(inUtc(meta.creationDate)), m_tags(meta.tags), m_preview(meta.preview),
      m_modifiedLocalAt(inUtc(meta.modificationDate)), m_imageUrl(meta.imageUrl),
      m_isPinned(meta.pinned), m_isLoadedFromCache(true) {
    if (meta.selectedRange)
        seldomLocked().selectedRange = meta.selectedRange;
    if (meta.attachments)
        seldomLocked().attachments = meta.attachments;
    m_isParsed = !meta.title.isEmpty() || (meta.imageUrl && !meta.imageUrl->isEmpty());
    parseURL(false);
}

void Note::setProject(std::shared_ptr<Project> value) {
    bool moved = false;
    {
        const std::lock_guard lock(m_dataLock);
        moved = !m_project || !value || m_project->url != value->url;
        m_project = std::move(value);
    }
    if (moved)
        bumpNoteKeyEpoch();
    searchFieldsChanged();
}

AttributedString Note::content() const {
    std::shared_ptr<const CompactAttributedString> compact;
    AttributedString expanded;
    for (;;) {
        {
            const std::lock_guard lock(m_dataLock);
            if (m_compactContent == compact && compact) {
                m_compactContent.reset();
                m_content = std::move(expanded);
            }
            if (!m_compactContent)
                return m_content;
            compact = m_compactContent;
        }
        // Outside the lock; a text set meanwhile wins.
        expanded = compact->expanded();
    }
}

QString Note::contentString() const {
    std::shared_ptr<const CompactAttributedString> compact;
    {
        const std::lock_guard lock(m_dataLock);
        if (!m_compactContent)
            return m_content.string();
        compact = m_compactContent;
    }
    return compact->string();
}

QString Note::contentStringLocked() const {
    return m_compactContent ? m_compactContent->string() : m_content.string();
}

qsizetype Note::contentLength() const {
    const std::lock_guard lock(m_dataLock);
    return m_compactContent ? m_compactContent->length() : m_content.length();
}

bool Note::hasTodoAttribute() const {
    AttributedString text;
    {
        const std::lock_guard lock(m_dataLock);
        if (m_compactContent)
            return m_compactContent->hasAttribute(AttributedStringKey::todo);
        text = m_content;
    }
    return ::hasTodoAttribute(text);
}

bool Note::isContentCompact() const {
    const std::lock_guard lock(m_dataLock);
    return bool(m_compactContent);
}

void Note::compactContent() {
    AttributedString text;
    QByteArray folded;
    std::uint64_t revision = 0;
    {
        const std::lock_guard lock(m_dataLock);
        // An unlocked note's text stays as the pack's rules keep it; a styled copy is kept
        // for its showing.
        if (m_compactContent || m_content.isEmpty() || m_content.length() > compactedUpTo || (m_seldom && m_seldom->cacheHash) ||
            m_container == NoteContainer::encryptedTextPack || decryptedTemporarySrcLocked())
            return;
        text = m_content;
        revision = m_contentRevision;
        // The search's fold, when it is of this text, holds most of the text already.
        if (m_foldedTextRevision == m_textRevision)
            folded = m_foldedText.utf8();
    }
    std::optional<CompactAttributedString> compact = CompactAttributedString::of(text, folded);
    if (!compact)
        return;
    auto kept = std::make_shared<const CompactAttributedString>(std::move(*compact));
    AttributedString dropped;
    {
        const std::lock_guard lock(m_dataLock);
        // Changed meanwhile: the newer text stays as it is.
        if (m_contentRevision != revision)
            return;
        m_compactContent = std::move(kept);
        dropped = std::exchange(m_content, AttributedString());
    }
}

namespace {
// The same buffer: a held copy keeps it alive, so no other text can come to have its address.
bool isSameBuffer(const QString &a, const QString &b) {
    return a.size() == b.size() && a.constData() == b.constData();
}
}

bool Note::isFoldedLocked() const {
    return m_foldedTextRevision == m_textRevision && isSameBuffer(m_foldedFromName, m_name);
}

void Note::copySearchFields(NoteSearchFields *fields, NoteSortKeys *sortKeys) const {
    const std::lock_guard lock(m_dataLock);
    if (fields) {
        fields->project = m_project;
        fields->tags = m_tags;
        fields->hasName = !m_name.isEmpty();
        fields->folded = isFoldedLocked();
        if (fields->folded) {
            fields->name = m_foldedName;
            fields->foldedText = m_foldedText;
        } else {
            fields->name = m_name;
            fields->text = contentStringLocked();
        }
    }
    if (sortKeys) {
        sortKeys->title = m_title;
        sortKeys->fileName = m_fileName;
        sortKeys->modified = NoteSortKeys::millisecondsOf(m_modifiedLocalAt);
        sortKeys->created = NoteSortKeys::millisecondsOf(m_creationDate);
        sortKeys->pinned = m_isPinned.load();
        sortKeys->lockedPack = m_container == NoteContainer::encryptedTextPack && !decryptedTemporarySrcLocked();
    }
}

bool Note::refreshFoldedSearchText(const std::function<bool()> &carryOn) {
    QString name, text;
    std::uint64_t revision = 0;
    std::optional<FoldedText> foldedText;
    {
        const std::lock_guard lock(m_dataLock);
        if (isFoldedLocked())
            return true;
        name = m_name;
        revision = m_textRevision;
        // A new name alone keeps the text's fold, which a compact text may share.
        if (m_foldedTextRevision == revision)
            foldedText = m_foldedText;
        else
            text = contentStringLocked();
    }
    if (!foldedText) {
        if (text.size() > inlineFoldLimit && !carryOn)
            return false;
        const std::optional<QString> folded = text.size() > inlineFoldLimit
                                                  ? foldForSearchInParts(text, inlineFoldLimit / 4, carryOn)
                                                  : std::optional<QString>(foldForSearch(text));
        if (!folded)
            return false;
        foldedText = FoldedText(*folded);
    }
    const QString foldedName = foldForSearch(name);
    {
        const std::lock_guard lock(m_dataLock);
        if (revision != m_textRevision || !isSameBuffer(name, m_name))
            return false;
        m_foldedName = foldedName;
        m_foldedText = std::move(*foldedText);
        m_foldedFromName = std::move(name);
        m_foldedTextRevision = revision;
    }
    // The search index takes the folded forms in place of the scan of the text. Counted with
    // the order's fields: a fold changes what the index keeps, never what a search finds, so
    // it leaves the sidebar's collected tags good.
    orderFieldsChanged();
    return true;
}

void Note::setContent(const AttributedString &value) {
    replaceContent(value);
}

std::uint64_t Note::replaceContent(const AttributedString &value) {
    AttributedString next(value);
    std::shared_ptr<const CompactAttributedString> compact;
    std::uint64_t revision = 0;
    {
        const std::lock_guard lock(m_dataLock);
        ++m_contentRevision;
        // The same characters in a buffer of the note's own are no change to the search.
        if (m_compactContent ||
            (!isSameBuffer(m_content.string(), next.string()) && m_content.string() != next.string()))
            ++m_textRevision;
        revision = m_textRevision;
        std::swap(m_content, next);
        compact = std::exchange(m_compactContent, nullptr);
    }
    if (next.length() >= freedOnAPoolThreadFrom)
        freeOnAPoolThread(std::move(next), std::move(compact));
    searchFieldsChanged();
    return revision;
}

void Note::unshareContent() {
    AttributedString own;
    std::uint64_t revision = 0;
    {
        const std::lock_guard lock(m_dataLock);
        if (m_compactContent || m_content.isEmpty() || m_content.string().isDetached())
            return;
        own = m_content;
        revision = m_contentRevision;
    }
    own.unshare();
    {
        const std::lock_guard lock(m_dataLock);
        // Changed meanwhile: the newer text is shared as its setter left it.
        if (m_contentRevision != revision)
            return;
        std::swap(m_content, own);
    }
}

void Note::modifyContent(const std::function<void(AttributedString &)> &edit) {
    bool textChanged = false;
    {
        const std::lock_guard lock(m_dataLock);
        if (m_compactContent)
            m_content = std::exchange(m_compactContent, nullptr)->expanded();
        const QString before = m_content.string();
        edit(m_content);
        ++m_contentRevision;
        // The same characters in another buffer (a styled copy made of a compact text) are
        // no change to the search.
        textChanged = !isSameBuffer(before, m_content.string()) && before != m_content.string();
        if (textChanged)
            ++m_textRevision;
    }
    // Styles alone change nothing a search reads.
    if (textChanged)
        searchFieldsChanged();
}

QStringList Note::tags() const {
    const std::lock_guard lock(m_dataLock);
    return m_tags;
}

void Note::setTags(const QStringList &value) {
    assign(m_tags, value);
    searchFieldsChanged();
}

void Note::modifyTags(const std::function<void(QStringList &)> &edit) {
    {
        const std::lock_guard lock(m_dataLock);
        edit(m_tags);
    }
    searchFieldsChanged();
}

bool Note::isEqualURL(const QUrl &url) const {
    return url.path(QUrl::FullyDecoded) == this->url().path(QUrl::FullyDecoded);
}

NoteMeta Note::getMeta() const {
    NoteMeta meta;
    const std::lock_guard lock(m_dataLock);
    meta.url = m_url;
    meta.modificationDate = m_modifiedLocalAt;
    meta.creationDate = m_creationDate.value_or(QDateTime::currentDateTime());
    meta.pinned = m_isPinned.load();
    if (m_seldom)
        meta.selectedRange = m_seldom->selectedRange;
    // Nothing of an encrypted note's text may reach the cache file.
    if (m_container != NoteContainer::encryptedTextPack && !decryptedTemporarySrcLocked()) {
        meta.attachments = m_seldom ? m_seldom->attachments : std::nullopt;
        meta.imageUrl = m_imageUrl;
        meta.title = m_title;
        meta.preview = m_preview.toString();
        meta.tags = m_tags;
    }
    return meta;
}

bool Note::isValidForCaching() const {
    const std::lock_guard lock(m_dataLock);
    return m_isLoaded || !m_title.isEmpty() || m_container == NoteContainer::encryptedTextPack ||
           decryptedTemporarySrcLocked() || m_imageUrl.has_value();
}
